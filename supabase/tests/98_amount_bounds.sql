-- Every amount (and the hours) within a trillion either way: one rule per
-- column, each refusal naming its own rule, the bound itself taken.
\set alice '11111111-1111-4111-8111-111111111111'
begin;
select tests.seed();
set local timezone to 'UTC';

-- (table, changes to one valid row, rule broken: null when the push is taken).
-- Where a value would break another rule of its column too, the other
-- columns are chosen so that only the bound is broken (a small blind beyond
-- it with no big blind, bounties beyond it below a cash-out beyond it, whose
-- own rule comes later by name).
create temp table bound_cases (t text, changes jsonb, rule text) on commit drop;
insert into bound_cases values
    ('sessions', '{"buy_in": 1e12}', null),
    ('sessions', '{"buy_in": -1e12}', null),
    ('sessions', '{"buy_in": 1000000000000.0001}', 'sessions_buy_in_within_1e12'),
    ('sessions', '{"buy_in": 1e308}', 'sessions_buy_in_within_1e12'),
    ('sessions', '{"buy_in": -2e12}', 'sessions_buy_in_within_1e12'),
    ('sessions', '{"cash_out": 1e12}', null),
    ('sessions', '{"cash_out": 0.12345678}', null),
    ('sessions', '{"cash_out": 1e13}', 'sessions_cash_out_within_1e12'),
    ('sessions', '{"cash_out": -1e13}', 'sessions_cash_out_within_1e12'),
    ('sessions', '{"hours": 1e12}', null),
    ('sessions', '{"hours": 1e13}', 'sessions_hours_within_1e12'),
    ('sessions', '{"big_blind": -1e12, "small_blind": null, "straddle": null}', null),
    ('sessions', '{"big_blind": 1e13, "small_blind": null, "straddle": null}', 'sessions_big_blind_within_1e12'),
    ('sessions', '{"big_blind": -1e13}', 'sessions_big_blind_within_1e12'),
    ('sessions', '{"expenses": 1e12}', null),
    ('sessions', '{"expenses": 1e13}', 'sessions_expenses_within_1e12'),
    ('sessions', '{"small_blind": 1e12, "big_blind": null}', null),
    ('sessions', '{"small_blind": 1e13, "big_blind": null}', 'sessions_small_blind_within_1e12'),
    ('sessions', '{"straddle": 1e12}', null),
    ('sessions', '{"straddle": 1e13}', 'sessions_straddle_within_1e12'),
    ('sessions', '{"bounties": 1e12, "cash_out": 1e12}', null),
    ('sessions', '{"bounties": 1.5e12, "cash_out": 2e12}', 'sessions_bounties_within_1e12'),
    ('ledger_entries', '{"amount": 1e12}', null),
    ('ledger_entries', '{"kind": "adjustment", "amount": -1e12, "note": "x"}', null),
    ('ledger_entries', '{"amount": 1000000000000.0001}', 'ledger_entries_amount_within_1e12'),
    ('ledger_entries', '{"amount": 1e308}', 'ledger_entries_amount_within_1e12'),
    ('ledger_entries', '{"kind": "adjustment", "amount": -1e13, "note": "x"}', 'ledger_entries_amount_within_1e12');
grant select on bound_cases to authenticated;

select plan((select count(*)::int from bound_cases) + 4);

-- One row within every rule, as the current program pushes it.
create function pg_temp.row_with(t text, uuid text, changes jsonb)
returns json
language sql
as $$
    select json_build_array(case t
        when 'sessions' then jsonb_build_object(
            'type', 'Cash', 'buy_in', 100, 'cash_out', 150, 'location', 'Club', 'date', '2025-03-05',
            'hours', 3, 'big_blind', 2, 'field_size', null, 'game', 'NLH', 'start_time', '19:30',
            'expenses', 5, 'notes', 'fine', 'small_blind', 1, 'straddle', 4, 'finish_position', null,
            'entries', null, 'addons', null, 'bounties', null, 'tags', null, 'wallet', null)
        else jsonb_build_object('kind', 'deposit', 'amount', 100, 'date', '2025-03-05', 'wallet', 'w1',
                                'to_wallet', null, 'note', null)
        end || jsonb_build_object('uuid', uuid, 'user_id', '11111111-1111-4111-8111-111111111111',
                                  'updated_at', '2025-03-05T23:00:00Z', 'deleted', false) || changes)
$$;

select tests.authenticate_as(:'alice');

select case when rule is null
            then lives_ok(format($$select tests.push_ledger(%L, %L)$$, t, pg_temp.row_with(t, format('bound-%s', n), changes)),
                          format('%s %s is taken', t, changes))
            else throws_ok(format($$select tests.push_ledger(%L, %L)$$, t, pg_temp.row_with(t, format('bound-%s', n), changes)),
                           '23514', format('new row for relation "%s" violates check constraint "%s"', t, rule),
                           format('%s %s is refused by %s', t, changes, rule))
       end
  from (select row_number() over () as n, t, changes, rule from bound_cases) as c;

-- The amounts taken are stored as they were sent, decimals included.
select is((select cash_out from varnio.sessions where buy_in = 100 and cash_out < 1), 0.12345678::float8,
          'an amount keeps its decimals');

-- An edit is held to the bound too, and the stored row stays.
select lives_ok(format($$select tests.push_ledger('sessions', %L)$$, pg_temp.row_with('sessions', 'bound-edit', '{}')),
                'a session within the bound is stored');
select throws_ok(format($$select tests.push_ledger('sessions', %L)$$, pg_temp.row_with('sessions', 'bound-edit',
                     '{"cash_out": 1e308, "updated_at": "2025-03-06T00:00:00Z"}')),
                 '23514', null, 'a newer version of it with a cash-out of 1e308 is refused');
select is((select cash_out from varnio.sessions where uuid = 'bound-edit'), 150::float8, 'and the stored version stays');

select * from finish();
rollback;
