-- DELETE granted on the ledger entries, with a policy that lets each account delete its rows.
grant delete on varnio.ledger_entries to authenticated;
create policy ledger_entries_delete_own on varnio.ledger_entries for delete to authenticated
    using (user_id = (select auth.uid()));
