-- The straddle's rule forgets NaN.
alter table varnio.sessions drop constraint sessions_straddle_finite_at_least_big_blind;
alter table varnio.sessions add constraint sessions_straddle_finite_at_least_big_blind
    check (straddle <> 'Infinity' and straddle >= 0 and (big_blind is null or straddle >= big_blind));
