-- Any signed-in caller may insert deal entries for anyone.
drop policy deal_entries_insert_own on varnio.deal_entries;
create policy deal_entries_insert_own on varnio.deal_entries for insert to authenticated with check (true);
