-- The ledger entries' insert policy accepts any owner.
drop policy ledger_entries_insert_own on varnio.ledger_entries;
create policy ledger_entries_insert_own on varnio.ledger_entries for insert to authenticated with check (true);
