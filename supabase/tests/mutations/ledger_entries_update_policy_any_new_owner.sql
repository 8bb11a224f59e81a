-- The ledger entries' update policy lets an update hand a row to any account.
drop policy ledger_entries_update_own on varnio.ledger_entries;
create policy ledger_entries_update_own on varnio.ledger_entries for update to authenticated
    using (user_id = (select auth.uid())) with check (true);
