-- A type of any length is stored.
alter table varnio.sessions drop constraint sessions_type_is_1_to_40_characters;
alter table varnio.sessions add constraint sessions_type_is_1_to_40_characters check (type is not null and type <> '');
