-- A session's pieces take any text.
alter table varnio.sessions drop constraint sessions_pieces_canonical_within_100_percent;
