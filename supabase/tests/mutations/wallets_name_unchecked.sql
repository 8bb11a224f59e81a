-- Any wallet name, none and 500 characters included.
alter table varnio.wallets drop constraint wallets_name_is_1_to_60_characters;
