-- Any text is stored as a session's wallet.
alter table varnio.sessions drop constraint sessions_wallet_1_to_64_characters;
