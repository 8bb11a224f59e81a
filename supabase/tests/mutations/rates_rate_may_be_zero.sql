-- A rate of 0 is stored.
alter table varnio.rates drop constraint rates_rate_is_finite_and_above_0;
alter table varnio.rates add constraint rates_rate_is_finite_and_above_0
    check (rate is not null and rate not in ('NaN', 'Infinity', '-Infinity') and rate >= 0);
