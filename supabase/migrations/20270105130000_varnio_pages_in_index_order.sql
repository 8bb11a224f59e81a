-- Varnio sync backend: a signed-in caller's reads follow the index order.
--
-- Every request of the program names its rows by an index: a pull page is
-- the account's rows after (X, Y) in (received_at, uuid) order, LIMIT 500
-- or 1,000, which sessions_received_idx (user_id, received_at, uuid) holds in
-- that order; a read-back is a list of uuids, the primary key. Read in index
-- order, a page stops at its limit.
--
-- The planner cannot know whose rows a request reads: the account comes
-- from the token at run time (auth.uid() in the policies), so it plans every
-- account as the average one. With many small accounts it takes the rows
-- after X to be a few hundred and prefers a bitmap scan, which collects all
-- of the account's rows after X and sorts them before the limit applies.
-- For an account far larger than the average (a player with 150,000
-- sessions among players with 1,000) one page then reads and sorts the
-- whole rest of that log: 200 ms and more per page of 1,000 rows instead of
-- under 10, and a first pull that grows with the square of the log.
--
-- So bitmap scans are off for the role "authenticated", as a role setting
-- that PostgREST applies to each request made as that role (as it applies
-- statement_timeout). Only signed-in callers are affected, and only their
-- plan choice: no result changes. Deleting an account's rows (delete_my_data,
-- the cascade from auth.users) reads them through an index all the same.
--
-- Like the time-out of the fourth step: a project whose owner may not change
-- the role's settings keeps them as they are (a notice says so), and
-- PostgREST takes the new value on its next configuration reload, which the
-- notify asks for.

do $$
begin
    alter role authenticated set enable_bitmapscan = off;
    notify pgrst, 'reload config';
exception when insufficient_privilege then
    raise notice 'enable_bitmapscan of role authenticated left as it is: %', sqlerrm;
end;
$$;
