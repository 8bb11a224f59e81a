-- The wallet limit counts bytes instead of characters.
alter table varnio.sessions drop constraint sessions_wallet_1_to_64_characters;
alter table varnio.sessions add constraint sessions_wallet_1_to_64_characters check (octet_length(wallet) between 1 and 64);
