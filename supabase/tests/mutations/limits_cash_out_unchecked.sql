-- cash_out may be null or not finite.
alter table varnio.sessions drop constraint sessions_cash_out_is_a_finite_number;
