-- Any amount, zero and NaN included, for any kind.
alter table varnio.ledger_entries drop constraint ledger_entries_amount_fits_the_kind;
