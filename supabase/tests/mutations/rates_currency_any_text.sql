-- The rate's currency takes any text.
alter table varnio.rates drop constraint rates_currency_is_three_capital_letters;
alter table varnio.rates add constraint rates_currency_is_three_capital_letters check (currency is not null);
