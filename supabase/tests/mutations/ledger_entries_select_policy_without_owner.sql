-- The ledger entries' read policy loses its user_id check.
drop policy ledger_entries_select_own on varnio.ledger_entries;
create policy ledger_entries_select_own on varnio.ledger_entries for select to authenticated using (true);
