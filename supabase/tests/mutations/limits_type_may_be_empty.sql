-- An empty or missing type is stored.
alter table varnio.sessions drop constraint sessions_type_is_1_to_40_characters;
alter table varnio.sessions add constraint sessions_type_is_1_to_40_characters check (char_length(type) <= 40);
