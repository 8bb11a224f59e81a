-- The wallets' read policy loses its user_id check.
drop policy wallets_select_own on varnio.wallets;
create policy wallets_select_own on varnio.wallets for select to authenticated using (true);
