-- The wallet name's limit counts bytes, not characters.
alter table varnio.wallets drop constraint wallets_name_is_1_to_60_characters;
alter table varnio.wallets add constraint wallets_name_is_1_to_60_characters
    check (name is not null and octet_length(name) between 1 and 60);
