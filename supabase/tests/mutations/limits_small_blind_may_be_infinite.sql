-- The small blind's rule forgets the infinity.
alter table varnio.sessions drop constraint sessions_small_blind_finite_0_to_big_blind;
alter table varnio.sessions add constraint sessions_small_blind_finite_0_to_big_blind
    check (small_blind <> 'NaN' and small_blind >= 0 and (big_blind is null or small_blind <= big_blind));
