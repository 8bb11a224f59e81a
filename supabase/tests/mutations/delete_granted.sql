-- DELETE granted, with a policy that lets each account delete its rows.
grant delete on varnio.sessions to authenticated;
create policy sessions_delete_own on varnio.sessions for delete to authenticated
    using (user_id = (select auth.uid()));
