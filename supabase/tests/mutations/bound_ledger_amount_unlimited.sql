-- Any finite ledger amount is stored, however large.
alter table varnio.ledger_entries drop constraint ledger_entries_amount_within_1e12;
