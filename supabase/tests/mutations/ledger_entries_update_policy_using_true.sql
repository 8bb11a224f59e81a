-- The ledger entries' update policy reaches every account's rows; what an update
-- leaves must still be the caller's.
drop policy ledger_entries_update_own on varnio.ledger_entries;
create policy ledger_entries_update_own on varnio.ledger_entries for update to authenticated
    using (true) with check (user_id = (select auth.uid()));
