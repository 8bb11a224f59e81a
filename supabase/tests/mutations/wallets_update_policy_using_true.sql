-- The wallets' update policy reaches every account's rows; what an update
-- leaves must still be the caller's.
drop policy wallets_update_own on varnio.wallets;
create policy wallets_update_own on varnio.wallets for update to authenticated
    using (true) with check (user_id = (select auth.uid()));
