-- The wallets' insert policy accepts any owner.
drop policy wallets_insert_own on varnio.wallets;
create policy wallets_insert_own on varnio.wallets for insert to authenticated with check (true);
