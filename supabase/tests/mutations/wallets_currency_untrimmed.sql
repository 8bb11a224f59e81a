-- A wallet's currency label may be empty or padded.
alter table varnio.wallets drop constraint wallets_currency_is_a_trimmed_label;
