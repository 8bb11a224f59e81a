-- The update policy loses its user_id checks.
drop policy sessions_update_own on varnio.sessions;
create policy sessions_update_own on varnio.sessions for update to authenticated
    using (true) with check (true);
