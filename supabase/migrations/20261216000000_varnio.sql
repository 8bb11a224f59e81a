-- Varnio sync backend.
--
-- The desktop program reaches this schema through the data API (PostgREST) with
-- the schema "varnio" exposed, signed in as an account of the project's Auth
-- service (database role "authenticated", account id in auth.uid()).
--
--   pull:   GET  /sessions?select=...&updated_at=gt.<since>&order=updated_at.asc&limit=&offset=
--   push:   POST /sessions?on_conflict=uuid  (Prefer: resolution=merge-duplicates)
--           i.e. INSERT ... ON CONFLICT (uuid) DO UPDATE
--   delete: POST /rpc/delete_my_data, POST /rpc/delete_my_account
--
-- Every account sees and writes only its own rows (row level security). Nobody
-- deletes rows directly: a deletion on a device travels as a tombstone
-- (deleted = true); rows leave the table only through the two functions below
-- or together with the account.

create schema if not exists varnio;

revoke all on schema varnio from public;
grant usage on schema varnio to authenticated, service_role;

-- One row per session record. The eight record fields are stored as the
-- program sends them: numbers as double precision (field_size as an integer),
-- the date as the year-month-day text the device holds ("2024-3-7" included),
-- and nulls where a device has none, tombstones included. updated_at is the
-- instant stamped by the device that made the change; last-write-wins on the
-- devices compares it, so the server keeps it exactly as pushed.
create table varnio.sessions (
    uuid        text        primary key,
    user_id     uuid        not null default auth.uid()
                            references auth.users (id) on delete cascade,
    updated_at  timestamptz not null default now(),
    deleted     boolean     not null default false,
    type        text,
    buy_in      double precision,
    cash_out    double precision,
    location    text,
    date        text,
    hours       double precision,
    big_blind   double precision,
    field_size  bigint
);

comment on table varnio.sessions is
    'Varnio session records, one per uuid; each account sees only its own.';

-- Serves the pull: one account's rows after a time stamp, in time order.
-- Its leading column also serves the cascade from auth.users.
create index sessions_pull_idx on varnio.sessions (user_id, updated_at, uuid);

-- Privileges: read, insert and update for signed-in callers, never DELETE or
-- TRUNCATE; nothing for anon. service_role may read and repair rows.
revoke all on table varnio.sessions from public, anon, authenticated, service_role;
grant select, insert, update on table varnio.sessions to authenticated, service_role;

-- Row level security. An upsert that meets another account's uuid needs that
-- row to pass the select and update policies; it does not, so the statement
-- fails as a whole instead of taking the row over.
alter table varnio.sessions enable row level security;

create policy sessions_select_own on varnio.sessions
    for select to authenticated
    using (user_id = (select auth.uid()));

create policy sessions_insert_own on varnio.sessions
    for insert to authenticated
    with check (user_id = (select auth.uid()));

create policy sessions_update_own on varnio.sessions
    for update to authenticated
    using (user_id = (select auth.uid()))
    with check (user_id = (select auth.uid()));

-- Erase every row of the caller; the account stays.
create function varnio.delete_my_data()
returns void
language plpgsql
security definer
set search_path = ''
as $$
declare
    caller uuid := auth.uid();
begin
    if caller is null then
        raise exception 'not signed in' using errcode = '42501';
    end if;
    delete from varnio.sessions where user_id = caller;
end;
$$;

-- Erase the caller's rows and the caller's account.
create function varnio.delete_my_account()
returns void
language plpgsql
security definer
set search_path = ''
as $$
declare
    caller uuid := auth.uid();
begin
    if caller is null then
        raise exception 'not signed in' using errcode = '42501';
    end if;
    delete from varnio.sessions where user_id = caller;
    delete from auth.users where id = caller;
end;
$$;

revoke all on function varnio.delete_my_data() from public, anon, service_role;
revoke all on function varnio.delete_my_account() from public, anon, service_role;
grant execute on function varnio.delete_my_data() to authenticated;
grant execute on function varnio.delete_my_account() to authenticated;
