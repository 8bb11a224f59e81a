-- Notes of any length are stored.
alter table varnio.sessions drop constraint sessions_notes_at_most_10000_characters;
