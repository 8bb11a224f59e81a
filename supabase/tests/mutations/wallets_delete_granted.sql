-- DELETE granted on the wallets, with a policy that lets each account delete its rows.
grant delete on varnio.wallets to authenticated;
create policy wallets_delete_own on varnio.wallets for delete to authenticated
    using (user_id = (select auth.uid()));
