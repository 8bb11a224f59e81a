-- An empty wallet is stored.
alter table varnio.sessions drop constraint sessions_wallet_1_to_64_characters;
alter table varnio.sessions add constraint sessions_wallet_1_to_64_characters check (char_length(wallet) <= 64);
