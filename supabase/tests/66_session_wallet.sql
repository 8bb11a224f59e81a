-- The wallet a session was played from: a nullable text column without a
-- default, 1 to 64 characters when given (CHECK, 23514), that a push of an
-- earlier version, which does not send it, leaves as it is, and that row
-- security guards as it guards the other columns.
\set alice '11111111-1111-4111-8111-111111111111'
\set bob   '22222222-2222-4222-8222-222222222222'
\set stars 'f47ac10b-58cc-4372-a567-0e02b2c3d479'
begin;
select tests.seed();
set local timezone to 'UTC';

-- (wallet sent, expected refusal: null when the push is taken). Lengths are
-- in characters: 64 of "é" are 128 bytes and still within the rule.
create temp table wallet_cases (what text, wallet text, refusal text) on commit drop;
insert into wallet_cases values
    ('no wallet', null, null),
    ('a wallet''s uuid', 'f47ac10b-58cc-4372-a567-0e02b2c3d479', null),
    ('one character', 'w', null),
    ('64 characters', repeat('w', 64), null),
    ('64 two-byte characters', repeat('é', 64), null),
    ('empty text', '', '23514'),
    ('65 characters', repeat('w', 65), '23514'),
    ('65 two-byte characters', repeat('é', 65), '23514');
grant select on wallet_cases to authenticated;

select plan((select count(*)::int from wallet_cases) + 16);

select col_type_is('varnio', 'sessions', 'wallet', 'text', 'wallet is text');
select col_is_null('varnio', 'sessions', 'wallet', 'wallet may be null');
select col_hasnt_default('varnio', 'sessions', 'wallet', 'wallet has no default');
-- Later steps append their own columns after it.
select is((select attnum > all (select attnum from pg_attribute
                                  where attrelid = 'varnio.sessions'::regclass and attnum > 0
                                    and attname not in ('wallet', 'currency', 'logged_at', 'logged_how', 'pieces'))
             from pg_attribute where attrelid = 'varnio.sessions'::regclass and attname = 'wallet'),
          true, 'wallet comes after every earlier column (the currency came after it)');

-- One complete record within every rule, as the current program pushes it.
create function pg_temp.record_with(uuid text, changes jsonb)
returns json
language sql
as $$
    select json_build_array(jsonb_build_object(
        'type', 'Cash', 'buy_in', 100, 'cash_out', 150, 'location', 'Club', 'date', '2025-03-05',
        'hours', 3, 'big_blind', 2, 'field_size', null, 'game', 'NLH', 'start_time', '19:30',
        'expenses', 5, 'notes', 'fine', 'small_blind', 1, 'straddle', null, 'finish_position', null,
        'entries', null, 'addons', null, 'bounties', null, 'tags', 'tilt', 'wallet', null,
        'uuid', uuid, 'user_id', '11111111-1111-4111-8111-111111111111',
        'updated_at', '2025-03-05T23:00:00Z', 'deleted', false) || changes)
$$;

-- The same record as the version before this one pushes it: every column
-- but the wallet.
create function pg_temp.earlier_version(uuid text, changes jsonb)
returns json
language sql
as $$
    select json_build_array((pg_temp.record_with(uuid, changes) -> 0)::jsonb - 'wallet')
$$;

select tests.authenticate_as(:'alice');

select case when refusal is null
            then lives_ok(format($$select tests.push_as_sent(%L)$$,
                                 pg_temp.record_with(format('sw-%s', n), jsonb_build_object('wallet', wallet))),
                          format('%s is taken', what))
            else throws_ok(format($$select tests.push_as_sent(%L)$$,
                                  pg_temp.record_with(format('sw-%s', n), jsonb_build_object('wallet', wallet))),
                           refusal, 'new row for relation "sessions" violates check constraint "sessions_wallet_1_to_64_characters"',
                           format('%s is refused with %s, naming the rule', what, refusal))
       end
  from (select row_number() over () as n, what, wallet, refusal from wallet_cases) as c;

-- A session in a wallet, then an edit by the program of the version before:
-- its push names every column but the wallet, and the wallet stays.
select lives_ok(format($$select tests.push_as_sent(%L)$$, pg_temp.record_with('sw-kept', jsonb_build_object('wallet', :'stars'))),
                'a session in a wallet is taken');
select lives_ok(format($$select tests.push_as_sent(%L)$$, pg_temp.earlier_version('sw-kept',
                    '{"cash_out": 400, "updated_at": "2025-03-06T08:00:00Z"}')),
                'the previous version''s newer push without the wallet is taken');
select results_eq($$select cash_out, updated_at, wallet from varnio.sessions where uuid = 'sw-kept'$$,
                  format($$values (400::float8, '2025-03-06T08:00:00Z'::timestamptz, %L::text)$$, :'stars'),
                  'its edit changes its fields and leaves the wallet intact');
-- A session that version creates has no wallet, not some default one.
select lives_ok(format($$select tests.push_as_sent(%L)$$, pg_temp.earlier_version('sw-new', '{}')),
                'the previous version''s push of a new session is taken');
select is((select wallet from varnio.sessions where uuid = 'sw-new'), null, 'the new session names no wallet');
-- The current program takes a session out of its wallet by sending null.
select lives_ok(format($$select tests.push_as_sent(%L)$$, pg_temp.record_with('sw-kept',
                    '{"cash_out": 400, "updated_at": "2025-03-06T09:00:00Z", "wallet": null}')),
                'a newer push naming no wallet is taken');
select is((select wallet from varnio.sessions where uuid = 'sw-kept'), null, 'and clears the wallet');

-- Row security covers the column: bob neither reads alice's wallet nor
-- moves her session into one of his.
select lives_ok(format($$select tests.push_as_sent(%L)$$, pg_temp.record_with('sw-alice',
                    jsonb_build_object('wallet', :'stars'))), 'alice stores a session in her wallet');
select tests.authenticate_as(:'bob');
select is_empty($$select wallet from varnio.sessions where uuid = 'sw-alice' or wallet is not null$$,
                'bob sees no wallet of alice''s sessions');
select is_empty($$update varnio.sessions set wallet = 'bobs', updated_at = now() where uuid = 'sw-alice' returning uuid$$,
                'bob''s update of the wallet of alice''s session matches nothing');
select throws_ok(format($$select tests.push_as_sent(%L)$$, json_build_array((pg_temp.record_with('sw-alice',
                     jsonb_build_object('wallet', 'bobs', 'updated_at', '2025-03-07T00:00:00Z')) -> 0)::jsonb
                     || jsonb_build_object('user_id', :'bob'))),
                 '42501', null, 'bob''s push of alice''s session with his wallet is refused');
reset role;
select is((select wallet from varnio.sessions where uuid = 'sw-alice'), :'stars', 'alice''s session keeps its wallet');

select * from finish();
rollback;
