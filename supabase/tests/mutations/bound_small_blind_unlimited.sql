-- Any finite small_blind is stored, however large.
alter table varnio.sessions drop constraint sessions_small_blind_within_1e12;
