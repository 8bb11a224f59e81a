-- Helpers for the pgTAP files. Not part of the migration.

create schema tests;
grant usage on schema tests to public;

-- Act as a signed-in account for the rest of the transaction, as the data API
-- does for a request with that account's access token.
create function tests.authenticate_as(account uuid)
returns void
language plpgsql
as $$
begin
    perform set_config('request.jwt.claims',
        json_build_object('sub', account, 'role', 'authenticated')::text, true);
    perform set_config('role', 'authenticated', true);
end;
$$;

-- Act as a caller with a token of the given role but no account (no "sub").
create function tests.act_as_role(rolename text)
returns void
language plpgsql
as $$
begin
    perform set_config('request.jwt.claims',
        json_build_object('role', rolename)::text, true);
    perform set_config('role', rolename, true);
end;
$$;

-- The statement the data API runs for POST /sessions?on_conflict=uuid with
-- Prefer: resolution=merge-duplicates: the JSON array is read with the column
-- types of the table and merged into the row with the same uuid. Runs with the
-- caller's rights, so row level security applies.
create function tests.push(body json)
returns void
language plpgsql
as $$
begin
    insert into varnio.sessions (type, buy_in, cash_out, location, date, hours,
                                 big_blind, field_size, uuid, user_id, updated_at, deleted)
    select r.type, r.buy_in, r.cash_out, r.location, r.date, r.hours,
           r.big_blind, r.field_size, r.uuid, r.user_id, r.updated_at, r.deleted
    from json_to_recordset(body) as r(
        type text, buy_in double precision, cash_out double precision,
        location text, date text, hours double precision,
        big_blind double precision, field_size bigint, uuid text,
        user_id uuid, updated_at timestamptz, deleted boolean)
    on conflict (uuid) do update set
        type = excluded.type, buy_in = excluded.buy_in,
        cash_out = excluded.cash_out, location = excluded.location,
        date = excluded.date, hours = excluded.hours,
        big_blind = excluded.big_blind, field_size = excluded.field_size,
        uuid = excluded.uuid, user_id = excluded.user_id,
        updated_at = excluded.updated_at, deleted = excluded.deleted;
end;
$$;

-- The same push as the data API runs it for any program version: the columns
-- are the keys of the first object (every object of a batch has the same
-- keys), and the update of an existing row sets those columns alone. An
-- older program's push, which sends no detail columns, goes through here as
-- it does on the server.
create function tests.push_as_sent(body json)
returns void
language plpgsql
as $$
begin
    perform tests.push_kept(body);
end;
$$;

-- That push made with "Prefer: return=representation" and "select=uuid": the
-- answer lists the uuids of the rows the server wrote; a row the guard
-- skipped is not among them.
create function tests.push_kept(body json)
returns setof text
language plpgsql
as $$
declare
    names text;
    updates text;
begin
    select string_agg(quote_ident(key), ', '), string_agg(format('%1$I = excluded.%1$I', key), ', ')
      into names, updates
      from json_object_keys(body -> 0) as key;
    return query execute format(
        'insert into varnio.sessions (%1$s) select %1$s from json_populate_recordset(null::varnio.sessions, $1) '
        'on conflict (uuid) do update set %2$s returning uuid', names, updates)
    using body;
end;
$$;

-- The lines of EXPLAIN for a query, run with the caller's rights.
create function tests.plan_of(query text)
returns setof text
language plpgsql
as $$
begin
    return query execute 'explain (costs off) ' || query;
end;
$$;

grant execute on all functions in schema tests to public;

-- Three accounts with a few rows each, written past row level security.
create function tests.seed()
returns void
language sql
as $$
    insert into auth.users (id, email) values
        ('11111111-1111-4111-8111-111111111111', 'alice@example.test'),
        ('22222222-2222-4222-8222-222222222222', 'bob@example.test'),
        ('33333333-3333-4333-8333-333333333333', 'carol@example.test');
    insert into varnio.sessions (uuid, user_id, updated_at, type, buy_in, cash_out, location, date) values
        ('a1', '11111111-1111-4111-8111-111111111111', '2025-03-01T10:00:00Z', 'Cash', 100, 150, 'Home', '2025-03-01'),
        ('a2', '11111111-1111-4111-8111-111111111111', '2025-03-02T10:00:00Z', 'Tournament', 50, 0, 'Club', '2025-03-02'),
        ('b1', '22222222-2222-4222-8222-222222222222', '2025-03-01T11:00:00Z', 'Cash', 200, 180, 'Casino', '2025-03-01'),
        ('b2', '22222222-2222-4222-8222-222222222222', '2025-03-03T11:00:00Z', 'Cash', 20, 40, 'Online', '2025-03-03'),
        ('c1', '33333333-3333-4333-8333-333333333333', '2025-03-04T12:00:00Z', 'Cash', 10, 10, 'Pub', '2025-03-04');
$$;

-- A push to one of the ledger's tables, as the data API runs it: the keys of
-- the first object are the columns, an existing row is updated in those
-- columns alone, and the answer lists the uuids the server wrote.
create function tests.push_ledger(target text, body json)
returns setof text
language plpgsql
as $$
declare
    names text;
    updates text;
begin
    select string_agg(quote_ident(key), ', '), string_agg(format('%1$I = excluded.%1$I', key), ', ')
      into names, updates
      from json_object_keys(body -> 0) as key;
    return query execute format(
        'insert into varnio.%1$I (%2$s) select %2$s from json_populate_recordset(null::varnio.%1$I, $1) '
        'on conflict (uuid) do update set %3$s returning uuid', target, names, updates)
    using body;
end;
$$;
