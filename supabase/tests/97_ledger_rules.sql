-- Every value rule of the ledger's tables, each broken alone and refused
-- under its own name; the guards' refusal of a stamp more than a day ahead
-- on insert and on update; and their tie order field by field: for equal
-- stamps the greater value of the first field that differs wins, null
-- lowest, texts by their bytes. Also the sessions' blinds that are not
-- finite, which the bound alone would refuse under another name.
\set alice '11111111-1111-4111-8111-111111111111'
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
        when 'ledger_entries' then '{"kind": "deposit", "amount": 100, "date": "2025-03-05", "wallet": "w5",
                                     "to_wallet": null, "note": "m"}'::jsonb
        else '{"type": "Cash", "buy_in": 100, "cash_out": 150, "location": "Club", "date": "2025-03-05",
               "hours": 3, "big_blind": 2, "small_blind": 1, "straddle": 4}'::jsonb
        end || jsonb_build_object('uuid', uuid, 'user_id', '11111111-1111-4111-8111-111111111111',
                                  'updated_at', '2025-03-05T23:00:00Z', 'deleted', false) || changes)
$$;

-- (table, changes, rule broken: null when the row is taken).
create temp table rule_cases (t text, changes jsonb, rule text) on commit drop;
insert into rule_cases values
    ('wallets', '{}', null),
    ('wallets', jsonb_build_object('name', repeat('é', 60)), null),
    ('wallets', '{"name": null}', 'wallets_name_is_1_to_60_characters'),
    ('wallets', '{"name": ""}', 'wallets_name_is_1_to_60_characters'),
    ('wallets', jsonb_build_object('name', repeat('é', 61)), 'wallets_name_is_1_to_60_characters'),
    ('wallets', '{"kind": "cash"}', null),
    ('wallets', '{"kind": "other"}', null),
    ('wallets', '{"kind": null}', 'wallets_kind_is_cash_online_or_other'),
    ('wallets', '{"kind": "Cash"}', 'wallets_kind_is_cash_online_or_other'),
    ('wallets', '{"currency": null}', null),
    ('wallets', jsonb_build_object('currency', repeat('€', 10)), null),
    ('wallets', jsonb_build_object('currency', repeat('€', 11)), 'wallets_currency_at_most_10_characters'),
    ('wallets', '{"archived": 1}', null),
    ('wallets', '{"archived": -1}', 'wallets_archived_is_0_or_1'),
    ('ledger_entries', '{}', null),
    ('ledger_entries', '{"kind": null}', 'ledger_entries_kind_is_known'),
    ('ledger_entries', '{"kind": "Deposit"}', 'ledger_entries_kind_is_known'),
    ('ledger_entries', '{"kind": "withdrawal"}', null),
    ('ledger_entries', '{"kind": "bonus"}', null),
    ('ledger_entries', '{"amount": null}', 'ledger_entries_amount_fits_the_kind'),
    ('ledger_entries', '{"amount": -1}', 'ledger_entries_amount_fits_the_kind'),
    ('ledger_entries', '{"amount": "Infinity"}', 'ledger_entries_amount_fits_the_kind'),
    ('ledger_entries', '{"kind": "adjustment", "amount": -1}', null),
    ('ledger_entries', '{"kind": "adjustment", "amount": "-Infinity"}', 'ledger_entries_amount_fits_the_kind'),
    ('ledger_entries', '{"date": null}', 'ledger_entries_date_is_a_calendar_date'),
    ('ledger_entries', '{"date": "2025-3-5"}', null),
    ('ledger_entries', '{"date": "2025-03-05T00:00"}', 'ledger_entries_date_is_a_calendar_date'),
    ('ledger_entries', '{"wallet": null}', 'ledger_entries_wallet_is_named'),
    ('ledger_entries', '{"wallet": ""}', 'ledger_entries_wallet_is_named'),
    ('ledger_entries', '{"kind": "transfer", "to_wallet": "w6"}', null),
    ('ledger_entries', '{"kind": "transfer", "to_wallet": null}', 'ledger_entries_transfer_names_another_wallet'),
    ('ledger_entries', '{"kind": "transfer", "to_wallet": ""}', 'ledger_entries_transfer_names_another_wallet'),
    ('ledger_entries', '{"kind": "transfer", "to_wallet": "w5"}', 'ledger_entries_transfer_names_another_wallet'),
    ('ledger_entries', '{"kind": "deposit", "to_wallet": "w6"}', 'ledger_entries_transfer_names_another_wallet'),
    ('ledger_entries', '{"kind": "withdrawal", "to_wallet": "w6"}', 'ledger_entries_transfer_names_another_wallet'),
    ('ledger_entries', '{"kind": "adjustment", "amount": 5, "to_wallet": "w6"}', 'ledger_entries_transfer_names_another_wallet'),
    ('ledger_entries', jsonb_build_object('note', repeat('ü', 1000)), null),
    ('ledger_entries', jsonb_build_object('note', repeat('ü', 1001)), 'ledger_entries_note_at_most_1000_characters'),
    ('ledger_entries', '{"note": null}', null),
    ('ledger_entries', '{"kind": "adjustment", "amount": 5, "note": ""}', null),
    ('ledger_entries', '{"kind": "adjustment", "amount": 5, "note": null}', 'ledger_entries_adjustment_has_a_note'),
    ('ledger_entries', '{"kind": "adjustment", "amount": -5, "note": null}', 'ledger_entries_adjustment_has_a_note'),
    -- Amounts that are not finite, each under its own rule (the bound would refuse them too).
    ('sessions', '{"buy_in": "NaN"}', 'sessions_buy_in_is_a_finite_number'),
    ('sessions', '{"buy_in": "-Infinity"}', 'sessions_buy_in_is_a_finite_number'),
    ('sessions', '{"cash_out": "Infinity"}', 'sessions_cash_out_is_a_finite_number'),
    ('sessions', '{"straddle": "NaN"}', 'sessions_straddle_finite_at_least_big_blind'),
    ('sessions', '{"straddle": "NaN", "big_blind": null, "small_blind": null}', 'sessions_straddle_finite_at_least_big_blind'),
    ('sessions', '{"straddle": "Infinity", "big_blind": null, "small_blind": null}', 'sessions_straddle_finite_at_least_big_blind'),
    ('sessions', '{"small_blind": "Infinity", "big_blind": null, "straddle": null}', 'sessions_small_blind_finite_0_to_big_blind'),
    ('sessions', '{"small_blind": "NaN", "big_blind": null, "straddle": null}', 'sessions_small_blind_finite_0_to_big_blind'),
    ('sessions', '{"small_blind": "NaN"}', 'sessions_small_blind_finite_0_to_big_blind'),
    ('sessions', '{"bounties": "Infinity", "cash_out": "Infinity"}', 'sessions_bounties_finite_0_to_cash_out'),
    ('sessions', '{"big_blind": "-Infinity", "small_blind": null, "straddle": null}', 'sessions_big_blind_is_a_finite_number'),
    ('sessions', '{"expenses": "NaN"}', 'sessions_expenses_finite_and_not_negative'),
    ('sessions', '{"hours": "NaN"}', 'sessions_hours_finite_and_not_negative');

-- (table, field, a lower value, the base row's value, a greater value): each
-- field of the tie order, the others equal. Null stands for "no lower value".
create temp table tie_cases (t text, field text, lower jsonb, base jsonb, greater jsonb, extra jsonb) on commit drop;
insert into tie_cases values
    ('wallets', 'name', '"Apple"', '"Stars"', '"stars"', '{}'),
    ('wallets', 'kind', '"cash"', '"online"', '"other"', '{}'),
    ('wallets', 'currency', 'null', '"GBP"', '"USD"', '{}'),
    ('wallets', 'currency', '"EUR"', '"GBP"', '"GBq"', '{}'),
    ('wallets', 'archived', '0', '1', null, '{}'),
    ('ledger_entries', 'kind', '"bonus"', '"deposit"', '"withdrawal"', '{}'),
    ('ledger_entries', 'amount', '99.5', '100', '100.25', '{}'),
    ('ledger_entries', 'date', '"2025-03-04"', '"2025-03-05"', '"2025-03-06"', '{}'),
    ('ledger_entries', 'date', '"2025-03-05"', '"2025-3-5"', '"2025-3-6"', '{}'),
    ('ledger_entries', 'wallet', '"w1"', '"w5"', '"w9"', '{}'),
    ('ledger_entries', 'to_wallet', '"w3"', '"w6"', '"w7"', '{"kind": "transfer"}'),
    ('ledger_entries', 'note', 'null', '"m"', '"z"', '{}'),
    ('ledger_entries', 'note', '"M"', '"m"', '"é"', '{}');
grant select on rule_cases, tie_cases to authenticated;

select plan((select count(*)::int from rule_cases)
            + (select (count(*) + count(lower) + count(greater))::int from tie_cases)
            + 2 + 4 + 2);

select tests.authenticate_as(:'alice');

select case when rule is null
            then lives_ok(format($$select tests.push_ledger(%L, %L)$$, t, pg_temp.row_with(t, format('rule-%s', n), changes)),
                          format('%s %s is taken', t, changes))
            else throws_ok(format($$select tests.push_ledger(%L, %L)$$, t, pg_temp.row_with(t, format('rule-%s', n), changes)),
                           '23514', format('new row for relation "%s" violates check constraint "%s"', t, rule),
                           format('%s %s is refused by %s', t, changes, rule))
       end
  from (select row_number() over () as n, t, changes, rule from rule_cases) as c;

-- The tie order: the base row, then a lower and a greater version with the same stamp.
select lives_ok(format($$select tests.push_ledger(%L, %L)$$, t,
                       pg_temp.row_with(t, format('tie-%s', n), extra || jsonb_build_object(field, base))),
                format('%s: a row with %s %s', t, field, base))
  from (select row_number() over () as n, * from tie_cases) as c;
select is_empty(format($$select tests.push_ledger(%L, %L)$$, t,
                       pg_temp.row_with(t, format('tie-%s', n), extra || jsonb_build_object(field, lower))),
                format('%s: an equal stamp with %s %s instead of %s loses', t, field, lower, base))
  from (select row_number() over () as n, * from tie_cases) as c where lower is not null;
select results_eq(format($$select tests.push_ledger(%L, %L)$$, t,
                         pg_temp.row_with(t, format('tie-%s', n), extra || jsonb_build_object(field, greater))),
                  format($$values (%L)$$, format('tie-%s', n)),
                  format('%s: an equal stamp with %s %s instead of %s wins', t, field, greater, base))
  from (select row_number() over () as n, * from tie_cases) as c where greater is not null;

-- The first field that differs decides, whatever the later ones hold.
select is_empty(format($$select tests.push_ledger('ledger_entries', %L)$$,
                       pg_temp.row_with('ledger_entries', 'tie-6', '{"kind": "deposit", "amount": 900, "note": "zz"}')),
                'entries: a lower kind loses to the stored row despite a greater amount and note');
select is_empty(format($$select tests.push_ledger('wallets', %L)$$,
                       pg_temp.row_with('wallets', 'tie-1', '{"name": "Apple", "kind": "other", "archived": 1}')),
                'wallets: a lower name loses despite a greater kind and archived flag');

-- A stamp more than a day ahead, for a new row and for an edit of a stored one.
select throws_ok(format($$select tests.push_ledger('wallets', %L)$$, pg_temp.row_with('wallets', 'w-ahead',
                     jsonb_build_object('updated_at', now() + interval '25 hours'))),
                 '23514', null, 'a new wallet stamped more than a day ahead is refused');
-- An upsert runs the insert trigger before it meets the conflict, so the
-- edits are plain updates.
select throws_ok($$update varnio.wallets set updated_at = now() + interval '25 hours' where uuid = 'tie-1'$$,
                 '23514', null, 'an edit of a wallet stamped more than a day ahead is refused');
select throws_ok($$update varnio.ledger_entries set updated_at = now() + interval '25 hours' where uuid = 'tie-6'$$,
                 '23514', null, 'an edit of an entry stamped more than a day ahead is refused');
select lives_ok(format($$select tests.push_ledger('ledger_entries', %L)$$, pg_temp.row_with('ledger_entries', 'e-soon',
                    jsonb_build_object('updated_at', now() + interval '23 hours'))),
                'a new entry stamped 23 hours ahead is taken');

-- What the ties left: the greater versions, field by field.
reset role;
select results_eq($$select name, kind, currency from varnio.wallets where uuid in ('tie-1', 'tie-2', 'tie-4') order by uuid$$,
                  $$values ('stars', 'online', 'USD'), ('Stars', 'other', 'USD'), ('Stars', 'online', 'GBq')$$,
                  'the wallets hold the winning versions');
select results_eq($$select kind, amount, date, to_wallet, note from varnio.ledger_entries
                     where uuid in ('tie-6', 'tie-8', 'tie-11', 'tie-13') order by uuid$$,
                  $$values ('transfer', 100::float8, '2025-03-05', 'w7', 'm'),
                           ('deposit', 100, '2025-03-05', null, 'é'),
                           ('withdrawal', 100, '2025-03-05', null, 'm'),
                           ('deposit', 100, '2025-03-06', null, 'm')$$,
                  'the entries hold the winning versions');

select * from finish();
rollback;
