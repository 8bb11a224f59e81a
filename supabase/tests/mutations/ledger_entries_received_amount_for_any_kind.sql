-- A deposit may record an amount received.
alter table varnio.ledger_entries drop constraint ledger_entries_received_amount_only_for_a_transfer;
