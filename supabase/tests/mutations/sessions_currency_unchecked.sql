-- The session's currency takes any text.
alter table varnio.sessions drop constraint sessions_currency_is_three_capital_letters;
