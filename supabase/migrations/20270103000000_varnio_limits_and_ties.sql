-- Varnio sync backend, fourth step: value limits on every record field, one
-- rule for versions with equal stamps, and a bounded statement time for
-- signed-in callers.
--
-- Limits. Until now the server stored whatever a push held: a 70 MB location
-- made every pull page of the account too large for any device, and amounts
-- of NaN, dates such as 2024-02-30 or start times such as 25:99 reached
-- devices that cannot edit them. Each rule below is a CHECK constraint on
-- varnio.sessions, named after what it demands, so a refused push is answered
-- with SQLSTATE 23514 (PostgREST: HTTP 400) and a message that names the rule
-- ("new row for relation "sessions" violates check constraint
-- "sessions_location_at_most_100_characters""). Characters are Unicode code
-- points (char_length). The rules are those the program reads records by:
--
--   type        not null, 1 to 40 characters
--   location    null, or at most 100 characters
--   game        null, or at most 40 characters
--   notes       null, or at most 10,000 characters
--   date        not null, the program's date form: a four-digit year
--               0001-9999, a hyphen, the month in one or two digits, a
--               hyphen, the day in one or two digits or a space and one
--               digit ("2024-03-07", "2024-3-7", "2024-03- 7"), and a day
--               that exists in that month (29 February in leap years only)
--   start_time  null, or "HH:MM" from 00:00 to 23:59
--   buy_in, cash_out   not null, finite (not NaN, not +/-Infinity)
--   hours       null, or finite and >= 0
--   big_blind   null, or finite
--   expenses    null, or finite and >= 0
-- field_size (bigint), deleted (boolean, not null) and updated_at
-- (timestamptz, not null) are held to their rules by their column types.
--
-- Rows already stored that break a rule. Nothing a player wrote is dropped:
--  1. Rows whose only faults can be read one way are repaired: a start time
--     with surrounding white space or a one-digit hour (" 9:30") becomes
--     "09:30", as the program itself reads it; a start time of white space
--     only becomes null ("not given"); NaN in hours, big_blind or expenses,
--     which holds no amount, becomes null. A repaired row is stamped with its
--     old updated_at plus one millisecond (received now), so every device
--     takes it in place of the version it repairs, while an edit made on a
--     device after that version still wins over the repair.
--  2. Every other row out of range is kept exactly as it is, and so is a row
--     whose repair would still break another rule or whose stamp is too far
--     ahead for the guard: varnio.sessions_out_of_range() lists them, one
--     line per row and broken rule, for the service role, and the migration
--     raises a notice with their number.
--  3. The constraints are added NOT VALID, so from now on every insert and
--     update is held to them while the kept rows stay, then validated one by
--     one where no stored row breaks them. A device fixes a kept row the
--     ordinary way, by pushing a newer version within the limits; once the
--     list shows no row of a rule, "alter table varnio.sessions validate
--     constraint <name>" marks it validated (nothing else depends on that).
-- Apply this step as one transaction (supabase db push runs each file so):
-- the constraints take the table's lock first, so no pull reads a state in
-- between, and the repaired rows become visible together.
--
-- Equal stamps. The guard kept the stored row whenever the incoming
-- updated_at was not newer, while a device kept its own version on a tie:
-- two versions with one stamp stayed different for good. Now the same order
-- decides on the server and on every device: a tombstone (deleted = true)
-- beats a live version; otherwise the fields are compared in table order
-- (type, buy_in, cash_out, location, date, hours, big_blind, field_size,
-- game, start_time, expenses, notes), the first that differs decides, null
-- is lower than any value, texts compare by their UTF-8 bytes (collation
-- "C"), numbers numerically, and the greater version wins. A version equal
-- in content to the stored one changes nothing, received_at included, so a
-- device pushing a version again does not make every device fetch it again.
-- An older updated_at never wins; more than 24 hours ahead of the server's
-- clock is still refused. A skipped row is left out of the answer of a push
-- made with "Prefer: return=representation", which is how a device learns
-- that the server kept its own version.
--
-- Statement time-out. The program pulls by received_at, the start of the
-- transaction that wrote a row, and rewinds its watermark by 60 seconds: a
-- row is sure to be fetched only when it is committed less than 60 seconds
-- after received_at. A push through the data API is one transaction with one
-- statement; this step bounds it with the role setting statement_timeout =
-- 8s for "authenticated" (the Supabase default, set here explicitly), which
-- PostgREST applies to every request of that role, lock waits included.
--
-- Programs of earlier versions keep working: their upserts name only the
-- columns they know and are held to these limits like any other, and they
-- pull by updated_at or received_at as before. A push of a record holding a
-- value out of range (earlier versions did not limit location or type) is
-- refused, with the message above, until the record is changed.

-- The limits, held for every new write at once. The date rule guards each
-- step with CASE, since casting a part that is not digits would fail the
-- statement instead of the check.
alter table varnio.sessions
    add constraint sessions_type_is_1_to_40_characters
        check (type is not null and char_length(type) between 1 and 40) not valid,
    add constraint sessions_location_at_most_100_characters
        check (char_length(location) <= 100) not valid,
    add constraint sessions_game_at_most_40_characters
        check (char_length(game) <= 40) not valid,
    add constraint sessions_notes_at_most_10000_characters
        check (char_length(notes) <= 10000) not valid,
    add constraint sessions_date_is_a_calendar_date
        check (case
            when date is null then false
            when date !~ '^[0-9]{4}-[0-9]{1,2}-( [0-9]|[0-9]{1,2})$' then false
            when split_part(date, '-', 1)::int < 1 then false
            when split_part(date, '-', 2)::int not between 1 and 12 then false
            else btrim(split_part(date, '-', 3))::int between 1 and
                 extract(day from make_date(split_part(date, '-', 1)::int, split_part(date, '-', 2)::int, 1)
                                  + interval '1 month - 1 day')
        end) not valid,
    add constraint sessions_start_time_is_hh_mm
        check (start_time ~ '^([01][0-9]|2[0-3]):[0-5][0-9]$') not valid,
    add constraint sessions_buy_in_is_a_finite_number
        check (buy_in is not null and buy_in not in ('NaN', 'Infinity', '-Infinity')) not valid,
    add constraint sessions_cash_out_is_a_finite_number
        check (cash_out is not null and cash_out not in ('NaN', 'Infinity', '-Infinity')) not valid,
    -- NaN counts as greater than every number in PostgreSQL, so ">= 0" alone would let it in.
    add constraint sessions_hours_finite_and_not_negative
        check (hours not in ('NaN', 'Infinity') and hours >= 0) not valid,
    add constraint sessions_big_blind_is_a_finite_number
        check (big_blind not in ('NaN', 'Infinity', '-Infinity')) not valid,
    add constraint sessions_expenses_finite_and_not_negative
        check (expenses not in ('NaN', 'Infinity') and expenses >= 0) not valid;

-- The guard of the second step, with the tie rule: runs before every insert
-- and update of a row, whoever writes it.
create or replace function varnio.sessions_guard()
returns trigger
language plpgsql
set search_path = ''
as $$
declare
    incoming_wins boolean;
begin
    if new.updated_at > now() + interval '24 hours' then
        raise exception 'updated_at % is more than 24 hours ahead of the server clock', new.updated_at
            using errcode = '23514';
    end if;
    if tg_op = 'UPDATE' then
        if new.updated_at < old.updated_at then
            return null;
        end if;
        if new.updated_at = old.updated_at then
            -- The first field that differs decides; "x is null or y > x"
            -- makes null the lowest value. Equal contents leave the CASE
            -- without a result: the row is skipped as well.
            incoming_wins := case
                when new.deleted <> old.deleted then new.deleted
                when new.type is distinct from old.type then
                    old.type is null or new.type collate "C" > old.type collate "C"
                when new.buy_in is distinct from old.buy_in then
                    old.buy_in is null or new.buy_in > old.buy_in
                when new.cash_out is distinct from old.cash_out then
                    old.cash_out is null or new.cash_out > old.cash_out
                when new.location is distinct from old.location then
                    old.location is null or new.location collate "C" > old.location collate "C"
                when new.date is distinct from old.date then
                    old.date is null or new.date collate "C" > old.date collate "C"
                when new.hours is distinct from old.hours then
                    old.hours is null or new.hours > old.hours
                when new.big_blind is distinct from old.big_blind then
                    old.big_blind is null or new.big_blind > old.big_blind
                when new.field_size is distinct from old.field_size then
                    old.field_size is null or new.field_size > old.field_size
                when new.game is distinct from old.game then
                    old.game is null or new.game collate "C" > old.game collate "C"
                when new.start_time is distinct from old.start_time then
                    old.start_time is null or new.start_time collate "C" > old.start_time collate "C"
                when new.expenses is distinct from old.expenses then
                    old.expenses is null or new.expenses > old.expenses
                when new.notes is distinct from old.notes then
                    old.notes is null or new.notes collate "C" > old.notes collate "C"
            end;
            -- "x is null or y > x" is null when y is null: the stored value wins.
            if incoming_wins is not true then
                return null;
            end if;
        end if;
    end if;
    new.received_at := now();
    return new;
end;
$$;

-- Which stored rows break which rule, one line per row and rule. Reads the
-- rules from the catalog, so it follows the constraints as they stand; the
-- texts run through EXECUTE are constraint definitions, not input. Runs with
-- the caller's rights (row level security applies) and is for the service
-- role only.
create function varnio.sessions_out_of_range()
returns table (uuid text, user_id uuid, updated_at timestamptz, rule text)
language plpgsql
stable
set search_path = ''
as $$
declare
    constraint_row record;
begin
    for constraint_row in
        select c.conname::text as name, pg_catalog.pg_get_expr(c.conbin, c.conrelid) as test
          from pg_catalog.pg_constraint c
         where c.conrelid = 'varnio.sessions'::regclass and c.contype = 'c'
         order by c.conname
    loop
        return query execute format(
            'select s.uuid, s.user_id, s.updated_at, %L::text from varnio.sessions s where (%s) is false order by s.uuid',
            constraint_row.name, constraint_row.test);
    end loop;
end;
$$;

revoke all on function varnio.sessions_out_of_range() from public, anon, authenticated;
grant execute on function varnio.sessions_out_of_range() to service_role;

-- Repairs (see the header). One row at a time: a row whose repair would
-- still break another rule, or whose new stamp the guard refuses, stays as
-- it was and is reported below.
do $$
declare
    row_uuid text;
begin
    for row_uuid in
        select s.uuid from varnio.sessions s
         where s.hours = 'NaN' or s.big_blind = 'NaN' or s.expenses = 'NaN'
            or (s.start_time !~ '^([01][0-9]|2[0-3]):[0-5][0-9]$'
                and btrim(s.start_time, E' \t\n\r\f\v') ~ '^(|[0-9]?[0-9]:[0-5][0-9])$')
    loop
        begin
            update varnio.sessions s set
                hours = nullif(s.hours, 'NaN'),
                big_blind = nullif(s.big_blind, 'NaN'),
                expenses = nullif(s.expenses, 'NaN'),
                start_time = case
                    when s.start_time ~ '^([01][0-9]|2[0-3]):[0-5][0-9]$' then s.start_time
                    when btrim(s.start_time, E' \t\n\r\f\v') = '' then null
                    when split_part(btrim(s.start_time, E' \t\n\r\f\v'), ':', 1)::int <= 23
                        then lpad(btrim(s.start_time, E' \t\n\r\f\v'), 5, '0')
                    else s.start_time
                end,
                updated_at = s.updated_at + interval '1 millisecond'
             where s.uuid = row_uuid;
        exception when check_violation then
            null;  -- kept as it was: listed by sessions_out_of_range()
        end;
    end loop;
end;
$$;

-- Validate every rule that no stored row breaks; report the rest.
do $$
declare
    rule_name text;
    rows_out integer;
begin
    -- The report reads the table once per rule; it is asked once for all of them.
    for rule_name, rows_out in
        select c.conname, count(o.rule)
          from pg_catalog.pg_constraint c
          left join varnio.sessions_out_of_range() o on o.rule = c.conname
         where c.conrelid = 'varnio.sessions'::regclass and c.contype = 'c' and not c.convalidated
         group by c.conname
         order by c.conname
    loop
        if rows_out = 0 then
            execute format('alter table varnio.sessions validate constraint %I', rule_name);
        else
            raise notice '% stored row(s) break % and are kept as they are; select * from varnio.sessions_out_of_range() lists them',
                rows_out, rule_name;
        end if;
    end loop;
end;
$$;

-- The bound on a signed-in caller's statements (see the header). A project
-- whose owner may not change the role's settings keeps its own, which on
-- Supabase is the same 8 seconds; PostgREST takes the new value on its next
-- configuration reload, which the notify asks for.
do $$
begin
    alter role authenticated set statement_timeout = '8s';
    notify pgrst, 'reload config';
exception when insufficient_privilege then
    raise notice 'statement_timeout of role authenticated left as it is: %', sqlerrm;
end;
$$;
