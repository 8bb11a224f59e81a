-- An entry without a kind is stored, as before the eighth step.
alter table varnio.ledger_entries drop constraint ledger_entries_kind_is_known;
alter table varnio.ledger_entries add constraint ledger_entries_kind_is_known
    check (kind in ('deposit', 'withdrawal', 'transfer', 'bonus', 'adjustment'));
