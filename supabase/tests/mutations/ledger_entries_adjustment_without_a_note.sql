-- An adjustment needs no note.
alter table varnio.ledger_entries drop constraint ledger_entries_adjustment_has_a_note;
