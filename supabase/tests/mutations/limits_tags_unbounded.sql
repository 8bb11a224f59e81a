-- Any text is stored as tags.
alter table varnio.sessions drop constraint sessions_tags_1_to_10_of_30_characters;
