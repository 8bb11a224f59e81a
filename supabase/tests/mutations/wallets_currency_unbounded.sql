-- Any currency label.
alter table varnio.wallets drop constraint wallets_currency_at_most_10_characters;
