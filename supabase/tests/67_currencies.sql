-- Amounts in more than one currency: the session's currency (a nullable
-- code without a default), a transfer's amount received, the form of a
-- wallet's currency label, and the rates table (value rules, row security,
-- the guard with its tie order, the pull index). A push of the version
-- before leaves the new columns as they are; both deletion functions erase
-- the rates.
\set alice '11111111-1111-4111-8111-111111111111'
\set bob   '22222222-2222-4222-8222-222222222222'
begin;
select tests.seed();
set local timezone to 'UTC';

-- One valid row of each table with `changes` applied.
create function pg_temp.row_with(t text, uuid text, changes jsonb)
returns json
language sql
as $$
    select json_build_array(case t
        when 'wallets' then '{"name": "Stars", "kind": "online", "currency": "USD", "archived": 0}'::jsonb
        when 'ledger_entries' then '{"kind": "transfer", "amount": 100, "date": "2025-03-05", "wallet": "w5",
                                     "to_wallet": "w6", "note": null, "received_amount": 91.5}'::jsonb
        when 'rates' then '{"date": "2025-03-05", "currency": "USD", "rate": 1.0875}'::jsonb
        else '{"type": "Cash", "buy_in": 100, "cash_out": 150, "location": "Club", "date": "2025-03-05",
               "currency": "JPY"}'::jsonb
        end || jsonb_build_object('uuid', uuid, 'user_id', '11111111-1111-4111-8111-111111111111',
                                  'updated_at', '2025-03-05T23:00:00Z', 'deleted', false) || changes)
$$;

-- (table, changes, rule broken: null when the row is taken).
create temp table rule_cases (t text, changes jsonb, rule text) on commit drop;
insert into rule_cases values
    ('sessions', '{}', null),
    ('sessions', '{"currency": null}', null),
    ('sessions', '{"currency": "KWD"}', null),
    ('sessions', '{"currency": "QQQ"}', null),  -- the form only: which codes exist is the program's table
    ('sessions', '{"currency": "eur"}', 'sessions_currency_is_three_capital_letters'),
    ('sessions', '{"currency": "EURO"}', 'sessions_currency_is_three_capital_letters'),
    ('sessions', '{"currency": "EU"}', 'sessions_currency_is_three_capital_letters'),
    ('sessions', '{"currency": ""}', 'sessions_currency_is_three_capital_letters'),
    ('sessions', '{"currency": "E1R"}', 'sessions_currency_is_three_capital_letters'),
    ('sessions', '{"currency": "ÉUR"}', 'sessions_currency_is_three_capital_letters'),
    ('sessions', '{"currency": "EUR\n"}', 'sessions_currency_is_three_capital_letters'),
    ('ledger_entries', '{}', null),
    ('ledger_entries', '{"received_amount": null}', null),
    ('ledger_entries', '{"received_amount": 1e12}', null),
    ('ledger_entries', '{"received_amount": 0}', 'ledger_entries_received_amount_above_0_within_1e12'),
    ('ledger_entries', '{"received_amount": -5}', 'ledger_entries_received_amount_above_0_within_1e12'),
    ('ledger_entries', '{"received_amount": "NaN"}', 'ledger_entries_received_amount_above_0_within_1e12'),
    ('ledger_entries', '{"received_amount": "Infinity"}', 'ledger_entries_received_amount_above_0_within_1e12'),
    ('ledger_entries', '{"received_amount": 1.000001e12}', 'ledger_entries_received_amount_above_0_within_1e12'),
    ('ledger_entries', '{"kind": "deposit", "to_wallet": null}', 'ledger_entries_received_amount_only_for_a_transfer'),
    ('ledger_entries', '{"kind": "deposit", "to_wallet": null, "received_amount": null}', null),
    ('wallets', '{"currency": "EUR"}', null),
    ('wallets', '{"currency": "€"}', null),
    ('wallets', '{"currency": "chips"}', null),  -- a label of an earlier version stays a label
    ('wallets', '{"currency": "US $"}', null),
    ('wallets', '{"currency": null}', null),
    ('wallets', '{"currency": ""}', 'wallets_currency_is_a_trimmed_label'),
    ('wallets', '{"currency": " EUR"}', 'wallets_currency_is_a_trimmed_label'),
    ('wallets', '{"currency": "EUR\t"}', 'wallets_currency_is_a_trimmed_label'),
    ('rates', '{}', null),
    ('rates', '{"rate": 1e-9}', null),
    ('rates', '{"date": "2024-02-29"}', null),
    ('rates', '{"date": null}', 'rates_date_is_a_calendar_date'),
    ('rates', '{"date": "2025-3-05"}', 'rates_date_is_a_calendar_date'),
    ('rates', '{"date": "2025-03-5"}', 'rates_date_is_a_calendar_date'),
    ('rates', '{"date": "2025-02-29"}', 'rates_date_is_a_calendar_date'),
    ('rates', '{"date": "2025-13-01"}', 'rates_date_is_a_calendar_date'),
    ('rates', '{"date": "0000-01-01"}', 'rates_date_is_a_calendar_date'),
    ('rates', '{"date": "2025-03-05T00:00"}', 'rates_date_is_a_calendar_date'),
    ('rates', '{"currency": null}', 'rates_currency_is_three_capital_letters'),
    ('rates', '{"currency": "usd"}', 'rates_currency_is_three_capital_letters'),
    ('rates', '{"currency": "US"}', 'rates_currency_is_three_capital_letters'),
    ('rates', '{"currency": "EUR"}', 'rates_currency_is_not_the_base'),
    ('rates', '{"rate": null}', 'rates_rate_is_finite_and_above_0'),
    ('rates', '{"rate": 0}', 'rates_rate_is_finite_and_above_0'),
    ('rates', '{"rate": -1.2}', 'rates_rate_is_finite_and_above_0'),
    ('rates', '{"rate": "NaN"}', 'rates_rate_is_finite_and_above_0'),
    ('rates', '{"rate": "Infinity"}', 'rates_rate_is_finite_and_above_0');

-- (table, field, a lower value, the base row's value, a greater value): each
-- new field of a tie order, the others equal. Null: no lower value.
create temp table tie_cases (t text, field text, lower jsonb, base jsonb, greater jsonb) on commit drop;
insert into tie_cases values
    ('sessions', 'currency', 'null', '"JPY"', '"USD"'),
    ('ledger_entries', 'received_amount', 'null', '91.5', '92'),
    ('rates', 'date', '"2025-03-04"', '"2025-03-05"', '"2025-03-06"'),
    ('rates', 'currency', '"GBP"', '"USD"', '"ZAR"'),
    ('rates', 'rate', '1.08', '1.0875', '1.09');
grant select on rule_cases, tie_cases to authenticated;

select plan(10 + (select count(*)::int from rule_cases)
            + (select (count(*) + count(lower) + count(greater))::int from tie_cases)
            + 2 + 8 + 2 + 2);

select col_type_is('varnio', 'sessions', 'currency', 'text', 'a session''s currency is text');
select col_is_null('varnio', 'sessions', 'currency', 'it may be null');
select col_hasnt_default('varnio', 'sessions', 'currency', 'it has no default');
select col_type_is('varnio', 'ledger_entries', 'received_amount', 'double precision', 'the amount received is a double');
select col_hasnt_default('varnio', 'ledger_entries', 'received_amount', 'it has no default');
select is((select relrowsecurity from pg_class where oid = 'varnio.rates'::regclass), true, 'the rates have row security');
select has_index('varnio', 'rates', 'rates_received_idx', array['user_id', 'received_at', 'uuid'],
                 'the rates are pulled in (user_id, received_at, uuid) order');
select is((select array_agg(privilege_type::text order by privilege_type::text)
             from information_schema.role_table_grants
            where table_schema = 'varnio' and table_name = 'rates' and grantee = 'authenticated'),
          array['INSERT', 'SELECT', 'UPDATE'], 'signed-in callers read, insert and update rates, never delete');
-- Rows stored before the step are not read again for the label's form.
select is((select convalidated from pg_constraint where conname = 'wallets_currency_is_a_trimmed_label'), false,
          'the wallets'' label rule leaves the stored rows unread');
select is((select attnum > all (select attnum from pg_attribute
                                  where attrelid = 'varnio.sessions'::regclass and attnum > 0
                                    and attname not in ('currency', 'logged_at', 'logged_how', 'pieces'))
             from pg_attribute where attrelid = 'varnio.sessions'::regclass and attname = 'currency'),
          true, 'currency comes after every earlier column (the logged pair came after it)');

select tests.authenticate_as(:'alice');

select case when rule is null
            then lives_ok(format($$select tests.push_ledger(%L, %L)$$, t, pg_temp.row_with(t, format('cur-%s', n), changes)),
                          format('%s %s is taken', t, changes))
            else throws_ok(format($$select tests.push_ledger(%L, %L)$$, t, pg_temp.row_with(t, format('cur-%s', n), changes)),
                           '23514', format('new row for relation "%s" violates check constraint "%s"', t, rule),
                           format('%s %s is refused by %s', t, changes, rule))
       end
  from (select row_number() over () as n, t, changes, rule from rule_cases) as c;

-- The tie order: the base row, then a lower and a greater version with the same stamp.
select lives_ok(format($$select tests.push_ledger(%L, %L)$$, t,
                       pg_temp.row_with(t, format('ctie-%s', n), jsonb_build_object(field, base))),
                format('%s: a row with %s %s', t, field, base))
  from (select row_number() over () as n, * from tie_cases) as c;
select is_empty(format($$select tests.push_ledger(%L, %L)$$, t,
                       pg_temp.row_with(t, format('ctie-%s', n), jsonb_build_object(field, lower))),
                format('%s: an equal stamp with %s %s instead of %s loses', t, field, lower, base))
  from (select row_number() over () as n, * from tie_cases) as c where lower is not null;
select results_eq(format($$select tests.push_ledger(%L, %L)$$, t,
                         pg_temp.row_with(t, format('ctie-%s', n), jsonb_build_object(field, greater))),
                  format($$values (%L)$$, format('ctie-%s', n)),
                  format('%s: an equal stamp with %s %s instead of %s wins', t, field, greater, base))
  from (select row_number() over () as n, * from tie_cases) as c where greater is not null;

-- The rates' guard: a stamp more than a day ahead, and an older stamp, change nothing.
select throws_ok(format($$select tests.push_ledger('rates', %L)$$, pg_temp.row_with('rates', 'r-ahead',
                     jsonb_build_object('updated_at', now() + interval '25 hours'))),
                 '23514', null, 'a new rate stamped more than a day ahead is refused');
select is_empty(format($$select tests.push_ledger('rates', %L)$$, pg_temp.row_with('rates', 'ctie-3',
                    '{"rate": 5, "updated_at": "2025-03-01T00:00:00Z"}')),
                'an older version of a rate is skipped');

-- The version before pushes only the columns it knows: the new ones stay.
select lives_ok(format($$select tests.push_ledger('sessions', %L)$$,
                       json_build_array((pg_temp.row_with('sessions', 'old-s', '{}') -> 0)::jsonb)),
                'a session in yen is taken');
select lives_ok(format($$select tests.push_ledger('sessions', %L)$$,
                       json_build_array((pg_temp.row_with('sessions', 'old-s',
                           '{"cash_out": 400, "updated_at": "2025-03-06T08:00:00Z"}') -> 0)::jsonb - 'currency')),
                'the previous version''s newer push without the currency is taken');
select results_eq($$select cash_out, currency from varnio.sessions where uuid = 'old-s'$$,
                  $$values (400::float8, 'JPY'::text)$$, 'its edit leaves the currency as it was');
select lives_ok(format($$select tests.push_ledger('sessions', %L)$$,
                       json_build_array((pg_temp.row_with('sessions', 'old-new', '{}') -> 0)::jsonb - 'currency')),
                'the previous version''s push of a new session is taken');
select is((select currency from varnio.sessions where uuid = 'old-new'), null, 'the new session has no currency');
select lives_ok(format($$select tests.push_ledger('ledger_entries', %L)$$,
                       json_build_array((pg_temp.row_with('ledger_entries', 'old-e', '{}') -> 0)::jsonb)),
                'a transfer with an amount received is taken');
select lives_ok(format($$select tests.push_ledger('ledger_entries', %L)$$,
                       json_build_array((pg_temp.row_with('ledger_entries', 'old-e',
                           '{"note": "later", "updated_at": "2025-03-06T08:00:00Z"}') -> 0)::jsonb - 'received_amount')),
                'the previous version''s newer push without the amount received is taken');
select results_eq($$select note, received_amount from varnio.ledger_entries where uuid = 'old-e'$$,
                  $$values ('later'::text, 91.5::float8)$$, 'its edit leaves the amount received as it was');

-- Row security: bob neither reads alice's rates nor changes them.
select tests.authenticate_as(:'bob');
select is_empty($$select uuid from varnio.rates$$, 'bob sees none of alice''s rates');
select is_empty($$update varnio.rates set rate = 99, updated_at = now() where uuid = 'cur-30' returning uuid$$,
                'bob''s update of alice''s rate matches nothing');

-- Both deletion functions take the caller's rates with the rest.
select tests.authenticate_as(:'alice');
select lives_ok($$select varnio.delete_my_data()$$, 'alice deletes her data');
reset role;
select is((select count(*)::int from varnio.rates where user_id = :'alice'), 0, 'her rates are gone');

select * from finish();
rollback;
