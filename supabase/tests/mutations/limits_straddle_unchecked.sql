-- Any straddle is stored.
alter table varnio.sessions drop constraint sessions_straddle_finite_at_least_big_blind;
