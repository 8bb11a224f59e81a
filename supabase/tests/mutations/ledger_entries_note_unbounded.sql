-- Any note.
alter table varnio.ledger_entries drop constraint ledger_entries_note_at_most_1000_characters;
