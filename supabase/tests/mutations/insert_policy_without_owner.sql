-- The insert policy accepts any owner.
drop policy sessions_insert_own on varnio.sessions;
create policy sessions_insert_own on varnio.sessions for insert to authenticated with check (true);
