-- The bound on amounts and the given kind arriving on a project that
-- already holds rows breaking them (upgrade/before/ has them): every row is
-- kept byte for byte,
-- the rows beyond are listed with the rule they break, the rules no row
-- breaks are validated, the others held for new writes, and a device can
-- still fix a kept row.
\set alice '11111111-1111-4111-8111-111111111111'
begin;
select plan(11);
set local timezone to 'UTC';

-- "except" in both directions: no row gone, none added, none changed in any column.
-- The sessions in the columns they had then (later steps append their own).
select is_empty((select format($$(select %1$s from varnio.sessions except select * from upgrade_fixture.sessions_before_bounds)
                                 union all
                                 (select * from upgrade_fixture.sessions_before_bounds except select %1$s from varnio.sessions)$$,
                               string_agg(quote_ident(attname), ', ' order by attnum))
                   from pg_attribute
                  where attrelid = 'upgrade_fixture.sessions_before_bounds'::regclass and attnum > 0 and not attisdropped),
                'every session is exactly as it was, received_at included');
select is_empty($$(select * from varnio.ledger_entries except select * from upgrade_fixture.ledger_entries_before_bounds)
                  union all
                  (select * from upgrade_fixture.ledger_entries_before_bounds except select * from varnio.ledger_entries)$$,
                'every ledger entry is exactly as it was, received_at included');
select is_empty($$(select * from varnio.wallets except select * from upgrade_fixture.wallets_before_bounds)
                  union all
                  (select * from upgrade_fixture.wallets_before_bounds except select * from varnio.wallets)$$,
                'every wallet is exactly as it was, received_at included');

select tests.act_as_role('service_role');
select results_eq(
    $$select uuid, rule from varnio.sessions_out_of_range() where rule like '%\_within\_1e12' order by uuid, rule$$,
    $$values ('b-hours', 'sessions_hours_within_1e12'),
             ('b-huge', 'sessions_cash_out_within_1e12'),
             ('u-amounts', 'sessions_buy_in_within_1e12')$$,
    'the service role gets each session beyond the bound with its rule (a NaN is beyond it too)');
select results_eq(
    $$select uuid, rule from varnio.ledger_entries_out_of_range() order by uuid, rule$$,
    $$values ('e-huge', 'ledger_entries_amount_within_1e12'),
             ('e-low', 'ledger_entries_amount_within_1e12'),
             ('k-entry', 'ledger_entries_kind_is_known')$$,
    'and each ledger entry beyond it or without a kind, accounts mixed');
select results_eq($$select uuid, rule from varnio.wallets_out_of_range() order by uuid, rule$$,
                  $$values ('k-wallet', 'wallets_kind_is_cash_online_or_other')$$,
                  'and the wallet without a kind');
reset role;

select results_eq(
    $$select conname::text collate "default", convalidated from pg_constraint
       where conrelid in ('varnio.sessions'::regclass, 'varnio.ledger_entries'::regclass, 'varnio.wallets'::regclass)
         and (conname like '%\_within\_1e12' or conname like '%\_kind\_%') order by conname$$,
    $$values ('ledger_entries_amount_within_1e12', false),
             ('ledger_entries_kind_is_known', false),
             ('sessions_big_blind_within_1e12', true),
             ('sessions_bounties_within_1e12', true),
             ('sessions_buy_in_within_1e12', false),
             ('sessions_cash_out_within_1e12', false),
             ('sessions_expenses_within_1e12', true),
             ('sessions_hours_within_1e12', false),
             ('sessions_small_blind_within_1e12', true),
             ('sessions_straddle_within_1e12', true),
             ('wallets_kind_is_cash_online_or_other', false)$$,
    'rules that no stored row breaks are validated, the others not yet');

select tests.authenticate_as(:'alice');
select throws_ok(format($$select tests.push_ledger('ledger_entries', %L)$$, json_build_array(json_build_object(
                     'uuid', 'e-new', 'user_id', :'alice', 'updated_at', '2025-04-05T00:00:00Z', 'deleted', false,
                     'kind', 'deposit', 'amount', 2e12, 'date', '2025-04-05', 'wallet', 'w1'))),
                 '23514', null, 'a rule not validated yet still holds for a new entry');
select lives_ok(format($$select tests.push_ledger('sessions', %L)$$, json_build_array(json_build_object(
                    'uuid', 'b-huge', 'user_id', :'alice', 'updated_at', '2025-04-06T00:00:00Z', 'deleted', false,
                    'type', 'Cash', 'buy_in', 0, 'cash_out', 1000, 'location', 'Home', 'date', '2025-04-01', 'hours', 2))),
                'a newer version within the bound replaces a kept session');
select lives_ok(format($$select tests.push_ledger('ledger_entries', %L)$$, json_build_array(json_build_object(
                    'uuid', 'e-huge', 'user_id', :'alice', 'updated_at', '2025-04-06T00:00:00Z', 'deleted', false,
                    'kind', 'deposit', 'amount', 1000, 'date', '2025-04-01', 'wallet', 'w1', 'to_wallet', null, 'note', null))),
                'and a kept entry');
reset role;
select is_empty($$select uuid from varnio.sessions_out_of_range() where uuid = 'b-huge'
                  union all select uuid from varnio.ledger_entries_out_of_range() where uuid = 'e-huge'$$,
                'the fixed rows are no longer listed');

select * from finish();
rollback;
