-- The stakes beside the big blind, a tournament's place and bullets, and the
-- tags: seven nullable columns without a default, held to the program's
-- reading rules (CHECK, 23514), that a push of an earlier version, which does
-- not send them, leaves as they are.
\set alice '11111111-1111-4111-8111-111111111111'
begin;
select tests.seed();
set local timezone to 'UTC';

-- (changes to one valid record, expected refusal: null when the push is taken).
create temp table detail_cases (changes jsonb, refusal text) on commit drop;
insert into detail_cases values
    ('{"small_blind": 1}', null),
    ('{"small_blind": 2}', null),                               -- equal to the big blind
    ('{"small_blind": 2.5}', '23514'),
    ('{"small_blind": -0.5}', '23514'),
    ('{"small_blind": "NaN"}', '23514'),
    ('{"small_blind": 50, "big_blind": null}', null),          -- nothing to compare with
    ('{"straddle": 4}', null),
    ('{"straddle": 1}', '23514'),
    ('{"straddle": "Infinity"}', '23514'),
    ('{"finish_position": 1, "field_size": 1}', null),
    ('{"finish_position": 180, "field_size": 180}', null),
    ('{"finish_position": 181, "field_size": 180}', '23514'),
    ('{"finish_position": 0}', '23514'),
    ('{"finish_position": 5000}', null),                       -- no field size
    ('{"finish_position": 1.5}', '22P02'),
    ('{"entries": 1}', null),
    ('{"entries": 0}', '23514'),
    ('{"addons": 0}', null),
    ('{"addons": -1}', '23514'),
    ('{"bounties": 0}', null),
    ('{"bounties": 150}', null),                               -- all of the cash-out
    ('{"bounties": 150.01}', '23514'),
    ('{"bounties": -1}', '23514'),
    ('{"bounties": "NaN"}', '23514'),
    ('{"tags": "tilt"}', null),
    ('{"tags": "good table, tilt"}', null),
    ('{"tags": "1, 2, 3, 4, 5, 6, 7, 8, 9, 10"}', null),
    ('{"tags": "1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11"}', '23514'),
    ('{"tags": "ééééééééééééééééééééééééééééüü"}', null),     -- 30 characters, 60 bytes
    ('{"tags": "éééééééééééééééééééééééééééééüü"}', '23514'), -- 31 characters
    ('{"tags": "a"}', null),
    ('{"tags": ""}', '23514'),
    ('{"tags": " tilt"}', '23514'),
    ('{"tags": "tilt "}', '23514'),
    ('{"tags": "good,table"}', '23514'),
    ('{"tags": "a, , b"}', '23514'),
    ('{"tags": "line\nbreak"}', '23514'),
    ('{"tags": "tab\there"}', '23514'),
    ('{"tags": "c1\u0085control"}', '23514');
grant select on detail_cases to authenticated;

select plan((select count(*)::int from detail_cases) + 3 * 7 + 6);

select col_type_is('varnio', 'sessions', c, t, format('%s is %s', c, t))
from (values ('small_blind', 'double precision'), ('straddle', 'double precision'), ('finish_position', 'bigint'),
             ('entries', 'bigint'), ('addons', 'bigint'), ('bounties', 'double precision'), ('tags', 'text')) as v(c, t);
select col_is_null('varnio', 'sessions', c, format('%s may be null', c))
from (values ('small_blind'), ('straddle'), ('finish_position'), ('entries'), ('addons'), ('bounties'), ('tags')) as v(c);
select col_hasnt_default('varnio', 'sessions', c, format('%s has no default', c))
from (values ('small_blind'), ('straddle'), ('finish_position'), ('entries'), ('addons'), ('bounties'), ('tags')) as v(c);

-- One complete record within every rule, as the current program pushes it.
create function pg_temp.record_with(uuid text, changes jsonb)
returns json
language sql
as $$
    select json_build_array(jsonb_build_object(
        'type', 'Cash', 'buy_in', 100, 'cash_out', 150, 'location', 'Club', 'date', '2025-03-05',
        'hours', 3, 'big_blind', 2, 'field_size', null, 'game', 'NLH', 'start_time', '19:30',
        'expenses', 5, 'notes', 'fine', 'small_blind', null, 'straddle', null, 'finish_position', null,
        'entries', null, 'addons', null, 'bounties', null, 'tags', null,
        'uuid', uuid, 'user_id', '11111111-1111-4111-8111-111111111111',
        'updated_at', '2025-03-05T23:00:00Z', 'deleted', false) || changes)
$$;

select tests.authenticate_as(:'alice');

select case when refusal is null
            then lives_ok(format($$select tests.push_as_sent(%L)$$, pg_temp.record_with(format('td-%s', n), changes)),
                          format('%s is taken', changes))
            else throws_ok(format($$select tests.push_as_sent(%L)$$, pg_temp.record_with(format('td-%s', n), changes)),
                           refusal, null, format('%s is refused with %s', changes, refusal))
       end
  from (select row_number() over () as n, changes, refusal from detail_cases) as c;

select throws_ok(format($$select tests.push_as_sent(%L)$$, pg_temp.record_with('td-named', '{"bounties": 151}')),
                 '23514', 'new row for relation "sessions" violates check constraint "sessions_bounties_finite_0_to_cash_out"',
                 'the refusal names the rule that was broken');

-- A tournament with every detail, then an edit by a program of the version
-- before: its push names the twelve fields it knows, and the details stay.
select lives_ok(format($$select tests.push_as_sent(%L)$$, pg_temp.record_with('td-full', jsonb_build_object(
                    'type', 'Tournament', 'buy_in', 109, 'cash_out', 2450, 'big_blind', null, 'field_size', 212,
                    'small_blind', null, 'finish_position', 3, 'entries', 2, 'addons', 1, 'bounties', 312.5,
                    'tags', 'deep run, final table'))),
                'a tournament with every detail is taken');
select lives_ok(format($$select tests.push_as_sent(%L)$$, json_build_array(json_build_object(
                    'type', 'Tournament', 'buy_in', 109, 'cash_out', 2500, 'location', 'Club', 'date', '2025-03-05',
                    'hours', 6, 'big_blind', null, 'field_size', 212, 'game', 'NLH', 'start_time', '19:30',
                    'expenses', 5, 'notes', 'fine', 'uuid', 'td-full', 'user_id', :'alice',
                    'updated_at', '2025-03-06T08:00:00Z', 'deleted', false))),
                'the previous version''s push without the new columns is taken');
select results_eq($$select cash_out, hours, finish_position, entries, addons, bounties, tags
                      from varnio.sessions where uuid = 'td-full'$$,
                  $$values (2500::float8, 6::float8, 3::bigint, 2::bigint, 1::bigint, 312.5::float8, 'deep run, final table')$$,
                  'its edit changes its fields and leaves the new ones intact');
-- A rule across two columns holds that push too: a field size below the
-- stored finish is refused, and the stored row stays.
select throws_ok(format($$select tests.push_as_sent(%L)$$, json_build_array(json_build_object(
                     'type', 'Tournament', 'buy_in', 109, 'cash_out', 2500, 'location', 'Club', 'date', '2025-03-05',
                     'hours', 6, 'big_blind', null, 'field_size', 2, 'game', 'NLH', 'start_time', '19:30',
                     'expenses', 5, 'notes', 'fine', 'uuid', 'td-full', 'user_id', :'alice',
                     'updated_at', '2025-03-06T09:00:00Z', 'deleted', false))),
                 '23514', null, 'a field size below the stored finish position is refused');
select is((select field_size from varnio.sessions where uuid = 'td-full'), 212::bigint, 'and the stored row stays');

select * from finish();
rollback;
