-- The part of a Supabase project's database that the Varnio migration relies
-- on, for running the migration and its tests on a plain PostgreSQL server.
-- Mirrors what a hosted project provides: the API roles, the auth schema with
-- its users table, and auth.uid() reading the caller's JWT claims that the data
-- API puts into the request settings.

do $$
begin
    if not exists (select 1 from pg_roles where rolname = 'anon') then
        create role anon nologin noinherit;
    end if;
    if not exists (select 1 from pg_roles where rolname = 'authenticated') then
        create role authenticated nologin noinherit;
    end if;
    if not exists (select 1 from pg_roles where rolname = 'service_role') then
        create role service_role nologin noinherit bypassrls;
    end if;
end
$$;

create schema auth;
grant usage on schema auth to anon, authenticated, service_role;

create table auth.users (
    id          uuid primary key,
    email       text unique,
    created_at  timestamptz not null default now()
);

-- The account id of the caller: the "sub" claim of the request's JWT.
-- The data API sets request.jwt.claims (JSON); older versions set
-- request.jwt.claim.sub on its own, which is still honoured first.
create function auth.uid()
returns uuid
language sql
stable
as $$
    select coalesce(
        nullif(current_setting('request.jwt.claim.sub', true), ''),
        nullif(current_setting('request.jwt.claims', true), '')::jsonb ->> 'sub'
    )::uuid
$$;

grant execute on function auth.uid() to anon, authenticated, service_role;
