-- The amount received takes any number.
alter table varnio.ledger_entries drop constraint ledger_entries_received_amount_above_0_within_1e12;
