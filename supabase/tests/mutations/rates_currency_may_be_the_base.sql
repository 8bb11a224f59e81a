-- A rate of the euro against itself is stored.
alter table varnio.rates drop constraint rates_currency_is_not_the_base;
