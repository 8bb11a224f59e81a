-- A game of any length is stored.
alter table varnio.sessions drop constraint sessions_game_at_most_40_characters;
