-- The small blind only has to be finite and not negative.
alter table varnio.sessions drop constraint sessions_small_blind_finite_0_to_big_blind;
alter table varnio.sessions add constraint sessions_small_blind_finite_0_to_big_blind
    check (small_blind not in ('NaN', 'Infinity') and small_blind >= 0);
