-- The wallets' update policy lets an update hand a row to any account.
drop policy wallets_update_own on varnio.wallets;
create policy wallets_update_own on varnio.wallets for update to authenticated
    using (user_id = (select auth.uid())) with check (true);
