-- A location of any length is stored.
alter table varnio.sessions drop constraint sessions_location_at_most_100_characters;
