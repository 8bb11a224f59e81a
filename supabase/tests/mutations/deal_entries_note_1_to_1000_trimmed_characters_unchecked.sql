-- An entry's note is unbounded.
alter table varnio.deal_entries drop constraint deal_entries_note_1_to_1000_trimmed_characters;
