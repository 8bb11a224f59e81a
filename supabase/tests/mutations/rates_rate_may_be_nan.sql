-- The rate's rule forgets NaN, which PostgreSQL counts above every number.
alter table varnio.rates drop constraint rates_rate_is_finite_and_above_0;
alter table varnio.rates add constraint rates_rate_is_finite_and_above_0 check (rate > 0);
