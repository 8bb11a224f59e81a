-- A deal's note is unbounded.
alter table varnio.deals drop constraint deals_note_1_to_1000_trimmed_characters;
