-- A wallet without a name is stored.
alter table varnio.wallets drop constraint wallets_name_is_1_to_60_characters;
alter table varnio.wallets add constraint wallets_name_is_1_to_60_characters
    check (char_length(name) between 1 and 60);
