-- Any entry kind.
alter table varnio.ledger_entries drop constraint ledger_entries_kind_is_known;
