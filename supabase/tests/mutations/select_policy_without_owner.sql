-- The read policy loses its user_id check.
drop policy sessions_select_own on varnio.sessions;
create policy sessions_select_own on varnio.sessions for select to authenticated using (true);
