-- big_blind may be NaN or infinite.
alter table varnio.sessions drop constraint sessions_big_blind_is_a_finite_number;
