-- Row level security switched off for the wallets.
alter table varnio.wallets disable row level security;
