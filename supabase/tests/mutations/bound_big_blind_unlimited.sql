-- Any finite big_blind is stored, however large.
alter table varnio.sessions drop constraint sessions_big_blind_within_1e12;
