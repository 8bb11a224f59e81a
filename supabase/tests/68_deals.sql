-- Staking: the deals and their entries (value rules, row security, the
-- guards with their tie orders, the pull indexes) and a session's pieces
-- (the canonical form and its sum). A push of the version before leaves the
-- pieces as they are; both deletion functions erase the new tables.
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
        when 'deals' then '{"name": "Anna", "kind": "sale", "markup": 1.2, "share": null, "cut": null,
                            "makeup": null, "swap_percent": null, "start_date": "2025-03-01",
                            "end_date": "2025-03-31", "note": "spring", "archived": 0}'::jsonb
        when 'deal_entries' then '{"deal": "d1", "kind": "payment_in", "date": "2025-03-05", "amount": 480,
                                   "wallet": "w1", "note": null}'::jsonb
        else '{"type": "Tournament", "buy_in": 1000, "cash_out": 5000, "location": "Club", "date": "2025-03-05",
               "pieces": "d1:40:1.2"}'::jsonb
        end || jsonb_build_object('uuid', uuid, 'user_id', '11111111-1111-4111-8111-111111111111',
                                  'updated_at', '2025-03-05T23:00:00Z', 'deleted', false) || changes)
$$;

-- (table, changes, rule broken: null when the row is taken).
create temp table rule_cases (t text, changes jsonb, rule text) on commit drop;
insert into rule_cases values
    ('sessions', '{}', null),
    ('sessions', '{"pieces": null}', null),
    ('sessions', '{"pieces": "D-1:10;d-1:12.5:1;d-2:77.5"}', null),
    ('sessions', '{"pieces": "a:33.3;b:33.3;c:33.4"}', null),
    ('sessions', '{"pieces": ""}', 'sessions_pieces_canonical_within_100_percent'),
    ('sessions', '{"pieces": "d2:10;d1:10"}', 'sessions_pieces_canonical_within_100_percent'),
    ('sessions', '{"pieces": "d1:10;d1:20"}', 'sessions_pieces_canonical_within_100_percent'),
    ('sessions', '{"pieces": "d1:10; d2:20"}', 'sessions_pieces_canonical_within_100_percent'),
    ('sessions', '{"pieces": "d1:0"}', 'sessions_pieces_canonical_within_100_percent'),
    ('sessions', '{"pieces": "d1:40.0"}', 'sessions_pieces_canonical_within_100_percent'),
    ('sessions', '{"pieces": "d1:040"}', 'sessions_pieces_canonical_within_100_percent'),
    ('sessions', '{"pieces": "d1:1e1"}', 'sessions_pieces_canonical_within_100_percent'),
    ('sessions', '{"pieces": "d1:10:0.9"}', 'sessions_pieces_canonical_within_100_percent'),
    ('sessions', '{"pieces": "d1:60;d2:40.001"}', 'sessions_pieces_canonical_within_100_percent'),
    ('sessions', '{"pieces": "d 1:10"}', 'sessions_pieces_canonical_within_100_percent'),
    ('sessions', '{"pieces": "d1:1;d10:1;d11:1;d12:1;d13:1;d14:1;d15:1;d16:1;d17:1;d18:1;d19:1;d2:1;d20:1;d21:1;d3:1;d4:1;d5:1;d6:1;d7:1;d8:1;d9:1"}',
     'sessions_pieces_canonical_within_100_percent'),
    ('deals', '{}', null),
    ('deals', '{"kind": "backing", "markup": null, "share": 100, "cut": 50, "makeup": 1}', null),
    ('deals', '{"kind": "backing", "markup": null, "share": 0.5, "cut": 0, "makeup": 0}', null),
    ('deals', '{"kind": "swap", "markup": null, "swap_percent": 5}', null),
    ('deals', '{"start_date": null, "end_date": null, "note": null}', null),
    ('deals', '{"name": null}', 'deals_name_is_1_to_60_trimmed_characters'),
    ('deals', '{"name": ""}', 'deals_name_is_1_to_60_trimmed_characters'),
    ('deals', '{"name": " Anna"}', 'deals_name_is_1_to_60_trimmed_characters'),
    ('deals', format('{"name": "%s"}', repeat('é', 61))::jsonb, 'deals_name_is_1_to_60_trimmed_characters'),
    ('deals', '{"kind": "loan"}', 'deals_kind_is_sale_backing_or_swap'),
    ('deals', '{"kind": null}', 'deals_kind_is_sale_backing_or_swap'),
    ('deals', '{"markup": 0.99}', 'deals_markup_at_least_1_for_a_sale_only'),
    ('deals', '{"markup": null}', 'deals_markup_at_least_1_for_a_sale_only'),
    ('deals', '{"markup": "Infinity"}', 'deals_markup_at_least_1_for_a_sale_only'),
    ('deals', '{"share": 50}', 'deals_share_above_0_to_100_for_backing_only'),
    ('deals', '{"kind": "backing", "markup": null, "share": 0, "cut": 50, "makeup": 0}', 'deals_share_above_0_to_100_for_backing_only'),
    ('deals', '{"kind": "backing", "markup": null, "share": 100.5, "cut": 50, "makeup": 0}', 'deals_share_above_0_to_100_for_backing_only'),
    ('deals', '{"kind": "backing", "markup": null, "share": 100, "cut": null, "makeup": 0}', 'deals_cut_0_to_100_for_backing_only'),
    ('deals', '{"kind": "backing", "markup": null, "share": 100, "cut": 101, "makeup": 0}', 'deals_cut_0_to_100_for_backing_only'),
    ('deals', '{"cut": 10}', 'deals_cut_0_to_100_for_backing_only'),
    ('deals', '{"kind": "backing", "markup": null, "share": 100, "cut": 50, "makeup": 2}', 'deals_makeup_0_or_1_for_backing_only'),
    ('deals', '{"kind": "backing", "markup": null, "share": 100, "cut": 50, "makeup": null}', 'deals_makeup_0_or_1_for_backing_only'),
    ('deals', '{"makeup": 0}', 'deals_makeup_0_or_1_for_backing_only'),
    ('deals', '{"kind": "swap", "markup": null, "swap_percent": 0}', 'deals_swap_percent_above_0_to_100_for_a_swap_only'),
    ('deals', '{"kind": "swap", "markup": null}', 'deals_swap_percent_above_0_to_100_for_a_swap_only'),
    ('deals', '{"swap_percent": 5}', 'deals_swap_percent_above_0_to_100_for_a_swap_only'),
    ('deals', '{"start_date": "2025-3-01"}', 'deals_start_date_is_a_calendar_date'),
    ('deals', '{"end_date": "2025-02-30"}', 'deals_end_date_is_a_calendar_date'),
    ('deals', '{"start_date": "2025-04-01"}', 'deals_start_date_not_after_end_date'),
    ('deals', '{"note": ""}', 'deals_note_1_to_1000_trimmed_characters'),
    ('deals', format('{"note": "%s"}', repeat('n', 1001))::jsonb, 'deals_note_1_to_1000_trimmed_characters'),
    ('deals', '{"archived": 2}', 'deals_archived_is_0_or_1'),
    ('deal_entries', '{}', null),
    ('deal_entries', '{"kind": "settlement", "amount": -1250}', null),
    ('deal_entries', '{"kind": "settlement", "amount": 0, "wallet": null}', null),
    ('deal_entries', '{"kind": "swap_received", "amount": 1e12}', null),
    ('deal_entries', '{"deal": null}', 'deal_entries_deal_is_named'),
    ('deal_entries', '{"deal": " d1"}', 'deal_entries_deal_is_named'),
    ('deal_entries', format('{"deal": "%s"}', repeat('d', 65))::jsonb, 'deal_entries_deal_is_named'),
    ('deal_entries', '{"kind": "refund"}', 'deal_entries_kind_is_known'),
    ('deal_entries', '{"date": "2025-02-29"}', 'deal_entries_date_is_a_calendar_date'),
    ('deal_entries', '{"date": null}', 'deal_entries_date_is_a_calendar_date'),
    ('deal_entries', '{"amount": null}', 'deal_entries_amount_within_1e12'),
    ('deal_entries', '{"amount": "NaN"}', 'deal_entries_amount_within_1e12'),
    ('deal_entries', '{"kind": "settlement", "amount": -1.000001e12}', 'deal_entries_amount_within_1e12'),
    ('deal_entries', '{"amount": 0}', 'deal_entries_amount_above_0_unless_a_settlement'),
    ('deal_entries', '{"kind": "payment_out", "amount": -5}', 'deal_entries_amount_above_0_unless_a_settlement'),
    ('deal_entries', '{"wallet": ""}', 'deal_entries_wallet_is_a_trimmed_uuid'),
    ('deal_entries', '{"wallet": null}', 'deal_entries_money_names_a_wallet'),
    ('deal_entries', '{"note": " x"}', 'deal_entries_note_1_to_1000_trimmed_characters');

-- (table, field, a lower value, the base row's value, a greater value): every
-- field of the new tie orders, the others equal. Null: no lower value.
create temp table tie_cases (t text, field text, lower jsonb, base jsonb, greater jsonb) on commit drop;
insert into tie_cases values
    ('sessions', 'pieces', 'null', '"d1:40:1.2"', '"d1:50"'),
    ('deals', 'name', '"Ann"', '"Anna"', '"Anne"'),
    ('deals', 'markup', null, '1.2', '1.3'),
    ('deals', 'start_date', 'null', '"2025-03-01"', '"2025-03-02"'),
    ('deals', 'end_date', 'null', '"2025-03-31"', null),
    ('deals', 'note', 'null', '"spring"', '"summer"'),
    ('deals', 'archived', null, '0', '1'),
    ('deal_entries', 'deal', '"d0"', '"d1"', '"d2"'),
    ('deal_entries', 'kind', null, '"payment_in"', '"payment_out"'),
    ('deal_entries', 'date', '"2025-03-04"', '"2025-03-05"', '"2025-03-06"'),
    ('deal_entries', 'amount', '479', '480', '481'),
    ('deal_entries', 'wallet', '"w0"', '"w1"', '"w2"'),
    ('deal_entries', 'note', 'null', '"a"', '"b"');
grant select on rule_cases, tie_cases to authenticated;

select plan(9 + (select count(*)::int from rule_cases)
            + (select (count(*) + count(lower) + count(greater))::int from tie_cases)
            + 3 + 5 + 4 + 3);

select col_type_is('varnio', 'sessions', 'pieces', 'text', 'a session''s pieces are text');
select col_is_null('varnio', 'sessions', 'pieces', 'they may be null');
select col_hasnt_default('varnio', 'sessions', 'pieces', 'they have no default');
select is((select relrowsecurity from pg_class where oid = 'varnio.deals'::regclass), true, 'the deals have row security');
select is((select relrowsecurity from pg_class where oid = 'varnio.deal_entries'::regclass), true,
          'the deal entries have row security');
select has_index('varnio', 'deals', 'deals_received_idx', array['user_id', 'received_at', 'uuid'],
                 'the deals are pulled in (user_id, received_at, uuid) order');
select has_index('varnio', 'deal_entries', 'deal_entries_received_idx', array['user_id', 'received_at', 'uuid'],
                 'the deal entries are pulled in (user_id, received_at, uuid) order');
select is((select array_agg(table_name::text || ' ' || privilege_type::text order by table_name, privilege_type)
             from information_schema.role_table_grants
            where table_schema = 'varnio' and table_name in ('deals', 'deal_entries') and grantee = 'authenticated'),
          array['deal_entries INSERT', 'deal_entries SELECT', 'deal_entries UPDATE',
                'deals INSERT', 'deals SELECT', 'deals UPDATE'],
          'signed-in callers read, insert and update deals and entries, never delete');
select is((select attname::text from pg_attribute where attrelid = 'varnio.sessions'::regclass and attnum > 0
            order by attnum desc limit 1), 'pieces', 'the pieces are the sessions'' last column');

select tests.authenticate_as(:'alice');

select case when rule is null
            then lives_ok(format($$select tests.push_ledger(%L, %L)$$, t, pg_temp.row_with(t, format('deal-%s', n), changes)),
                          format('%s %s is taken', t, changes))
            else throws_ok(format($$select tests.push_ledger(%L, %L)$$, t, pg_temp.row_with(t, format('deal-%s', n), changes)),
                           '23514', format('new row for relation "%s" violates check constraint "%s"', t, rule),
                           format('%s %s is refused by %s', t, changes, rule))
       end
  from (select row_number() over () as n, t, changes, rule from rule_cases) as c;

-- The tie order: the base row, then a lower and a greater version with the same stamp.
select lives_ok(format($$select tests.push_ledger(%L, %L)$$, t,
                       pg_temp.row_with(t, format('dtie-%s', n), jsonb_build_object(field, base))),
                format('%s: a row with %s %s', t, field, base))
  from (select row_number() over () as n, * from tie_cases) as c;
select is_empty(format($$select tests.push_ledger(%L, %L)$$, t,
                       pg_temp.row_with(t, format('dtie-%s', n), jsonb_build_object(field, lower))),
                format('%s: an equal stamp with %s %s instead of %s loses', t, field, lower, base))
  from (select row_number() over () as n, * from tie_cases) as c where lower is not null;
select results_eq(format($$select tests.push_ledger(%L, %L)$$, t,
                         pg_temp.row_with(t, format('dtie-%s', n), jsonb_build_object(field, greater))),
                  format($$values (%L)$$, format('dtie-%s', n)),
                  format('%s: an equal stamp with %s %s instead of %s wins', t, field, greater, base))
  from (select row_number() over () as n, * from tie_cases) as c where greater is not null;

-- The guards: a stamp more than a day ahead, and an older stamp, change nothing.
select throws_ok(format($$select tests.push_ledger('deals', %L)$$, pg_temp.row_with('deals', 'd-ahead',
                     jsonb_build_object('updated_at', now() + interval '25 hours'))),
                 '23514', null, 'a new deal stamped more than a day ahead is refused');
select throws_ok(format($$select tests.push_ledger('deal_entries', %L)$$, pg_temp.row_with('deal_entries', 'e-ahead',
                     jsonb_build_object('updated_at', now() + interval '25 hours'))),
                 '23514', null, 'a new deal entry stamped more than a day ahead is refused');
select is_empty(format($$select tests.push_ledger('deals', %L)$$, pg_temp.row_with('deals', 'dtie-2',
                    '{"name": "Old", "updated_at": "2025-03-01T00:00:00Z"}')),
                'an older version of a deal is skipped');

-- The version before pushes only the columns it knows: the pieces stay.
select lives_ok(format($$select tests.push_ledger('sessions', %L)$$,
                       json_build_array((pg_temp.row_with('sessions', 'old-p', '{}') -> 0)::jsonb)),
                'a session with a piece sold is taken');
select lives_ok(format($$select tests.push_ledger('sessions', %L)$$,
                       json_build_array((pg_temp.row_with('sessions', 'old-p',
                           '{"cash_out": 0, "updated_at": "2025-03-06T08:00:00Z"}') -> 0)::jsonb - 'pieces')),
                'the previous version''s newer push without the pieces is taken');
select results_eq($$select cash_out, pieces from varnio.sessions where uuid = 'old-p'$$,
                  $$values (0::float8, 'd1:40:1.2'::text)$$, 'its edit leaves the pieces as they were');
select lives_ok(format($$select tests.push_ledger('sessions', %L)$$,
                       json_build_array((pg_temp.row_with('sessions', 'old-np', '{}') -> 0)::jsonb - 'pieces')),
                'the previous version''s push of a new session is taken');
select is((select pieces from varnio.sessions where uuid = 'old-np'), null, 'the new session has no pieces');

-- Row security: bob neither reads alice's deals and entries nor changes them.
select tests.authenticate_as(:'bob');
select is_empty($$select uuid from varnio.deals$$, 'bob sees none of alice''s deals');
select is_empty($$select uuid from varnio.deal_entries$$, 'bob sees none of alice''s deal entries');
select is_empty($$update varnio.deals set name = 'Bob', updated_at = now() where uuid = 'deal-17' returning uuid$$,
                'bob''s update of alice''s deal matches nothing');
select throws_ok(format($$insert into varnio.deal_entries (uuid, user_id, deal, kind, date, amount, wallet)
                          values ('bob-e', %L, 'd1', 'payment_in', '2025-03-05', 480, 'w1')$$, :'alice'),
                 '42501', null, 'bob cannot write an entry as alice');

-- Both deletion functions take the caller's deals and entries with the rest.
select tests.authenticate_as(:'alice');
select lives_ok($$select varnio.delete_my_data()$$, 'alice deletes her data');
reset role;
select is((select count(*)::int from varnio.deals where user_id = :'alice'), 0, 'her deals are gone');
select is((select count(*)::int from varnio.deal_entries where user_id = :'alice'), 0, 'her deal entries are gone');

select * from finish();
rollback;
