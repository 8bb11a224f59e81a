-- The session's currency form forgets the letter case.
alter table varnio.sessions drop constraint sessions_currency_is_three_capital_letters;
alter table varnio.sessions add constraint sessions_currency_is_three_capital_letters
    check (currency ~* '^[A-Z]{3}$');
