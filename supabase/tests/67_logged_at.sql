-- When and how a session was first written: two nullable text columns
-- without defaults, logged_at an instant in UTC as YYYY-MM-DDTHH:MM:SS.mmmZ on
-- a real day and logged_how one of entered, timer, imported (CHECK, 23514).
-- Both are set once: the guard keeps a stored row's values on every update,
-- so neither a newer edit naming others nor a push of an earlier version,
-- which does not send them, changes them; a row holding null takes the first.
\set alice '11111111-1111-4111-8111-111111111111'
begin;
select tests.seed();
set local timezone to 'UTC';

-- (what, logged_at, logged_how, expected refusal or null, the rule refused)
create temp table logged_cases (what text, logged_at text, logged_how text, refusal text, rule text) on commit drop;
insert into logged_cases values
    ('nothing logged', null, null, null, null),
    ('entered at an instant', '2026-03-05T21:40:00.000Z', 'entered', null, null),
    ('from the timer on a leap day', '2024-02-29T23:59:59.999Z', 'timer', null, null),
    ('imported', '2027-01-05T00:00:00.000Z', 'imported', null, null),
    ('without milliseconds', '2026-03-05T21:40:00Z', 'entered', '23514', 'sessions_logged_at_utc_instant'),
    ('with an offset', '2026-03-05T21:40:00.000+01:00', 'entered', '23514', 'sessions_logged_at_utc_instant'),
    ('on a day that does not exist', '2026-02-30T10:00:00.000Z', 'entered', '23514', 'sessions_logged_at_utc_instant'),
    ('at hour 24', '2026-03-05T24:00:00.000Z', 'entered', '23514', 'sessions_logged_at_utc_instant'),
    ('empty text', '', 'entered', '23514', 'sessions_logged_at_utc_instant'),
    ('an unknown way', '2026-03-05T21:40:00.000Z', 'guessed', '23514', 'sessions_logged_how_entered_timer_or_imported'),
    ('a way in capitals', '2026-03-05T21:40:00.000Z', 'Entered', '23514', 'sessions_logged_how_entered_timer_or_imported');
grant select on logged_cases to authenticated;

select plan((select count(*)::int from logged_cases) + 15);

select col_type_is('varnio', 'sessions', 'logged_at', 'text', 'logged_at is text');
select col_type_is('varnio', 'sessions', 'logged_how', 'text', 'logged_how is text');
select col_hasnt_default('varnio', 'sessions', 'logged_at', 'logged_at has no default');
select col_hasnt_default('varnio', 'sessions', 'logged_how', 'logged_how has no default');
select is((select array_agg(attname::text order by attnum) from pg_attribute
            where attrelid = 'varnio.sessions'::regclass and attnum > 0 and not attisdropped
              and attnum >= (select attnum from pg_attribute where attrelid = 'varnio.sessions'::regclass
                                                                and attname = 'wallet')),
          array['wallet', 'currency', 'logged_at', 'logged_how', 'pieces'],
          'the two come after the wallet and the currency, in this order (the pieces came after them)');

create function pg_temp.record_with(uuid text, changes jsonb)
returns json
language sql
as $$
    select json_build_array(jsonb_build_object(
        'type', 'Cash', 'buy_in', 100, 'cash_out', 150, 'location', 'Club', 'date', '2026-03-05',
        'hours', 3, 'big_blind', 2, 'field_size', null, 'game', 'NLH', 'start_time', '19:30',
        'expenses', null, 'notes', null, 'small_blind', 1, 'straddle', null, 'finish_position', null,
        'entries', null, 'addons', null, 'bounties', null, 'tags', null, 'wallet', null,
        'logged_at', '2026-03-05T21:40:00.000Z', 'logged_how', 'entered',
        'uuid', uuid, 'user_id', '11111111-1111-4111-8111-111111111111',
        'updated_at', '2026-03-05T23:00:00Z', 'deleted', false) || changes)
$$;
-- The same record as the version before these fields pushes it.
create function pg_temp.earlier_version(uuid text, changes jsonb)
returns json
language sql
as $$
    select json_build_array((pg_temp.record_with(uuid, changes) -> 0)::jsonb - 'logged_at' - 'logged_how')
$$;

select tests.authenticate_as(:'alice');

select case when refusal is null
            then lives_ok(format($$select tests.push_as_sent(%L)$$,
                                 pg_temp.record_with(format('lg-%s', n),
                                     jsonb_build_object('logged_at', logged_at, 'logged_how', logged_how))),
                          format('%s is taken', what))
            else throws_ok(format($$select tests.push_as_sent(%L)$$,
                                  pg_temp.record_with(format('lg-%s', n),
                                      jsonb_build_object('logged_at', logged_at, 'logged_how', logged_how))),
                           refusal, format('new row for relation "sessions" violates check constraint "%s"', rule),
                           format('%s is refused with %s, naming the rule', what, refusal))
       end
  from (select row_number() over () as n, what, logged_at, logged_how, refusal, rule from logged_cases) as c;

-- Set once: a newer edit sending another instant and way keeps the stored ones.
select lives_ok(format($$select tests.push_as_sent(%L)$$, pg_temp.record_with('lg-kept', '{}')),
                'a logged session is taken');
select lives_ok(format($$select tests.push_as_sent(%L)$$, pg_temp.record_with('lg-kept',
                    '{"cash_out": 300, "updated_at": "2026-03-06T08:00:00Z",
                      "logged_at": "2026-03-06T08:00:00.000Z", "logged_how": "imported"}')),
                'a newer edit saying otherwise is taken');
select results_eq($$select cash_out, logged_at, logged_how from varnio.sessions where uuid = 'lg-kept'$$,
                  $$values (300::float8, '2026-03-05T21:40:00.000Z'::text, 'entered'::text)$$,
                  'its edit changes the fields and keeps when and how it was logged');
select lives_ok(format($$select tests.push_as_sent(%L)$$, pg_temp.record_with('lg-kept',
                    '{"cash_out": 350, "updated_at": "2026-03-06T09:00:00Z", "logged_at": null, "logged_how": null}')),
                'a newer edit sending nulls is taken');
select results_eq($$select cash_out, logged_at, logged_how from varnio.sessions where uuid = 'lg-kept'$$,
                  $$values (350::float8, '2026-03-05T21:40:00.000Z'::text, 'entered'::text)$$,
                  'and keeps them too');
select lives_ok(format($$select tests.push_as_sent(%L)$$, pg_temp.earlier_version('lg-kept',
                    '{"cash_out": 400, "updated_at": "2026-03-06T10:00:00Z"}')),
                'the previous version''s newer push without the fields is taken');
select results_eq($$select cash_out, logged_at, logged_how from varnio.sessions where uuid = 'lg-kept'$$,
                  $$values (400::float8, '2026-03-05T21:40:00.000Z'::text, 'entered'::text)$$,
                  'and leaves them as they were');

-- A session the previous version wrote holds null; the first value sent is taken.
select lives_ok(format($$select tests.push_as_sent(%L)$$, pg_temp.earlier_version('lg-old', '{}')),
                'the previous version''s new session is taken');
select lives_ok(format($$select tests.push_as_sent(%L)$$, pg_temp.record_with('lg-old',
                    '{"updated_at": "2026-03-05T23:00:00Z", "logged_at": "2026-03-07T10:00:00.000Z", "logged_how": "imported"}')),
                'an equal stamp naming when it was logged is taken: null is the lowest in the tie order');
select results_eq($$select logged_at, logged_how from varnio.sessions where uuid = 'lg-old'$$,
                  $$values ('2026-03-07T10:00:00.000Z'::text, 'imported'::text)$$,
                  'the null pair is filled once');

select * from finish();
rollback;
