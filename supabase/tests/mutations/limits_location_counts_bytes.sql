-- The location limit counts bytes instead of characters.
alter table varnio.sessions drop constraint sessions_location_at_most_100_characters;
alter table varnio.sessions add constraint sessions_location_at_most_100_characters check (octet_length(location) <= 100);
