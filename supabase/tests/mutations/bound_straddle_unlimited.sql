-- Any finite straddle is stored, however large.
alter table varnio.sessions drop constraint sessions_straddle_within_1e12;
