-- The value limits: every push is held to the rules the program reads records
-- by, and a refusal is a CHECK violation (23514) naming the rule. Values of
-- the wrong type for a column are refused by the column type as before.
\set alice '11111111-1111-4111-8111-111111111111'
begin;
select tests.seed();
set local timezone to 'UTC';

-- (field, value as pushed, expected refusal: null when the push is taken).
-- Each case pushes one complete, otherwise valid record with that one value.
create temp table limit_cases (field text, value jsonb, refusal text) on commit drop;
insert into limit_cases values
    ('type', '"Cash"', null),
    ('type', to_jsonb(repeat('T', 40)), null),
    ('type', to_jsonb(repeat('é', 40)), null),          -- 40 characters, 80 bytes
    ('type', to_jsonb(repeat('T', 41)), '23514'),
    ('type', '""', '23514'),
    ('type', 'null', '23514'),
    ('location', 'null', null),
    ('location', '""', null),
    ('location', to_jsonb(repeat('€', 100)), null),     -- 100 characters, 300 bytes
    ('location', to_jsonb(repeat('L', 101)), '23514'),
    ('game', 'null', null),
    ('game', to_jsonb(repeat('g', 40)), null),
    ('game', to_jsonb(repeat('g', 41)), '23514'),
    ('game', to_jsonb(repeat('g', 500)), '23514'),
    ('notes', to_jsonb(repeat(E'n\n', 5000)), null),     -- 10,000 characters, line breaks included
    ('notes', to_jsonb(repeat('n', 10001)), '23514'),
    ('date', '"2024-03-07"', null),
    ('date', '"2024-3-7"', null),
    ('date', '"2024-03- 7"', null),
    ('date', '"2024-02-29"', null),
    ('date', '"2000-02-29"', null),
    ('date', '"0001-01-01"', null),
    ('date', '"9999-12-31"', null),
    ('date', '"2024-02-30"', '23514'),
    ('date', '"2023-02-29"', '23514'),
    ('date', '"1900-02-29"', '23514'),
    ('date', '"2024-04-31"', '23514'),
    ('date', '"2024-13-01"', '23514'),
    ('date', '"2024-00-10"', '23514'),
    ('date', '"2024-03-00"', '23514'),
    ('date', '"99999-01-01"', '23514'),
    ('date', '"0000-01-01"', '23514'),
    ('date', '"2024-003-07"', '23514'),
    ('date', '"2024-03-  7"', '23514'),
    ('date', '" 2024-03-07"', '23514'),
    ('date', '"2024-03-07 "', '23514'),
    ('date', to_jsonb(E'2024-03-07\n'::text), '23514'),
    ('date', '"2024/03/07"', '23514'),
    ('date', '"2024-03-07T10:00"', '23514'),
    ('date', '"abcd-01-01"', '23514'),
    ('date', '""', '23514'),
    ('date', 'null', '23514'),
    ('start_time', 'null', null),
    ('start_time', '"00:00"', null),
    ('start_time', '"23:59"', null),
    ('start_time', '"25:99"', '23514'),
    ('start_time', '"24:00"', '23514'),
    ('start_time', '"09:60"', '23514'),
    ('start_time', '"9:30"', '23514'),
    ('start_time', '" 09:30"', '23514'),
    ('start_time', '"09:30:00"', '23514'),
    ('start_time', '""', '23514'),
    ('buy_in', '0', null),
    ('buy_in', '-50', null),
    ('buy_in', '1e12', null),
    ('buy_in', '1e308', '23514'),                       -- beyond the bound of the eighth step
    ('buy_in', '"NaN"', '23514'),
    ('buy_in', '"Infinity"', '23514'),
    ('buy_in', '"-Infinity"', '23514'),
    ('buy_in', 'null', '23514'),
    ('buy_in', '"abc"', '22P02'),
    ('buy_in', '1e400', '22003'),
    ('cash_out', '0', null),
    ('cash_out', '"NaN"', '23514'),
    ('cash_out', '"-Infinity"', '23514'),
    ('cash_out', 'null', '23514'),
    ('hours', 'null', null),
    ('hours', '0', null),
    ('hours', '2.5', null),
    ('hours', '-0.5', '23514'),
    ('hours', '"NaN"', '23514'),
    ('hours', '"Infinity"', '23514'),
    ('hours', '"-Infinity"', '23514'),
    ('big_blind', 'null', null),
    ('big_blind', '-1', null),
    ('big_blind', '"NaN"', '23514'),
    ('big_blind', '"Infinity"', '23514'),
    ('big_blind', '"-Infinity"', '23514'),
    ('expenses', 'null', null),
    ('expenses', '0', null),
    ('expenses', '12.5', null),
    ('expenses', '-0.01', '23514'),
    ('expenses', '"NaN"', '23514'),
    ('expenses', '"Infinity"', '23514'),
    ('field_size', 'null', null),
    ('field_size', '120', null),
    ('field_size', '1.5', '22P02'),
    ('field_size', '"many"', '22P02'),
    ('deleted', 'null', '23502');
grant select on limit_cases to authenticated;

select plan((select count(*)::int from limit_cases) + 7);

-- One complete record within every limit, as the current program pushes it.
create function pg_temp.record_with(uuid text, changes jsonb)
returns json
language sql
as $$
    select json_build_array(jsonb_build_object(
        'type', 'Cash', 'buy_in', 100, 'cash_out', 150, 'location', 'Club', 'date', '2025-03-05',
        'hours', 3, 'big_blind', 2, 'field_size', null, 'game', 'NLH', 'start_time', '19:30',
        'expenses', 5, 'notes', 'fine', 'uuid', uuid, 'user_id', '11111111-1111-4111-8111-111111111111',
        'updated_at', '2025-03-05T23:00:00Z', 'deleted', false) || changes)
$$;

select tests.authenticate_as(:'alice');

select case when refusal is null
            then lives_ok(format($$select tests.push_as_sent(%L)$$, pg_temp.record_with(format('lim-%s', n), changes)),
                          format('%s is taken', shown))
            else throws_ok(format($$select tests.push_as_sent(%L)$$, pg_temp.record_with(format('lim-%s', n), changes)),
                           refusal, null, format('%s is refused with %s', shown, refusal))
       end
  from (select row_number() over () as n, refusal, jsonb_build_object(field, value) as changes,
               case when char_length(value #>> '{}') > 20
                    then format('%s of %s characters (%s bytes)', field, char_length(value #>> '{}'), octet_length(value #>> '{}'))
                    else format('%s %s', field, value) end as shown
          from limit_cases) as c;

select throws_ok(format($$select tests.push_as_sent(%L)$$, pg_temp.record_with('lim-named', '{"location": ""}'::jsonb
                     || jsonb_build_object('location', repeat('L', 101)))),
                 '23514', 'new row for relation "sessions" violates check constraint "sessions_location_at_most_100_characters"',
                 'the refusal names the rule that was broken');
select lives_ok(format($$select tests.push_as_sent(%L)$$, pg_temp.record_with('lim-test-yes', '{"deleted": "yes"}'::jsonb)),
                'deleted "yes" is read by the column type');
select is((select deleted from varnio.sessions where uuid = 'lim-test-yes'), true, 'and stored as the boolean true');

-- An edit is held to the limits too: a newer version out of range is refused
-- and the stored one stays.
select lives_ok(format($$select tests.push_as_sent(%L)$$, pg_temp.record_with('lim-edit', '{}'::jsonb)),
                'a record within the limits is stored');
select throws_ok(format($$select tests.push_as_sent(%L)$$, pg_temp.record_with('lim-edit',
                     jsonb_build_object('location', repeat('L', 101), 'updated_at', '2025-03-06T00:00:00Z'))),
                 '23514', null, 'a newer version of it with 101 characters of location is refused');
-- An earlier program's push names only the eight fields it knows: checked the same.
select throws_ok(format($$select tests.push(%L)$$, json_build_array(json_build_object(
                     'type', repeat('T', 41), 'buy_in', 1, 'cash_out', 1, 'location', 'Club', 'date', '2025-03-05',
                     'hours', null, 'big_blind', null, 'field_size', null, 'uuid', 'lim-edit', 'user_id', :'alice',
                     'updated_at', '2025-03-07T00:00:00Z', 'deleted', false))),
                 '23514', null, 'an earlier program''s push of a 41-character type is refused');

-- Nobody writes past the limits, the service role included.
select tests.act_as_role('service_role');
select throws_ok($$update varnio.sessions set date = '2024-02-30', updated_at = updated_at + interval '1 hour' where uuid = 'a1'$$,
                 '23514', null, 'the service role cannot store 2024-02-30 either');

select * from finish();
rollback;
