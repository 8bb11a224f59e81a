-- The ledger's tables: row security as the sessions have it, the guard with
-- its tie order, received_at the server's own, the value limits, and the
-- deletion functions erasing them.
\set alice '11111111-1111-4111-8111-111111111111'
\set bob   '22222222-2222-4222-8222-222222222222'
begin;
select plan(40);
select tests.seed();
set local timezone to 'UTC';

select ok((select relrowsecurity from pg_class where oid = 'varnio.wallets'::regclass), 'row security is on for wallets');
select ok((select relrowsecurity from pg_class where oid = 'varnio.ledger_entries'::regclass),
          'row security is on for ledger_entries');
select table_privs_are('varnio', 'wallets', 'authenticated', array['SELECT', 'INSERT', 'UPDATE'],
                       'authenticated may select, insert and update wallets, and not delete');
select table_privs_are('varnio', 'ledger_entries', 'authenticated', array['SELECT', 'INSERT', 'UPDATE'],
                       'authenticated may select, insert and update ledger entries, and not delete');
select table_privs_are('varnio', 'ledger_entries', 'anon', array[]::text[], 'anon has no privilege on ledger_entries');
select has_index('varnio', 'wallets', 'wallets_received_idx', array['user_id', 'received_at', 'uuid'],
                 'an index serves the pull of wallets');
select has_index('varnio', 'ledger_entries', 'ledger_entries_received_idx', array['user_id', 'received_at', 'uuid'],
                 'an index serves the pull of ledger entries');

-- alice's wallet and entry.
select tests.authenticate_as(:'alice');
select results_eq(
    format($$select tests.push_ledger('wallets', %L)$$, json_build_array(json_build_object(
        'uuid', 'w1', 'user_id', :'alice', 'updated_at', '2025-03-01T10:00:00Z', 'deleted', false,
        'received_at', '2000-01-01T00:00:00Z', 'name', 'Stars', 'kind', 'online', 'currency', 'USD', 'archived', 0))),
    $$values ('w1')$$, 'alice pushes a wallet');
select results_eq(
    format($$select tests.push_ledger('ledger_entries', %L)$$, json_build_array(json_build_object(
        'uuid', 'e1', 'user_id', :'alice', 'updated_at', '2025-03-01T10:00:00Z', 'deleted', false,
        'kind', 'deposit', 'amount', 500, 'date', '2025-03-01', 'wallet', 'w1', 'to_wallet', null, 'note', null))),
    $$values ('e1')$$, 'alice pushes a deposit');
select ok((select received_at > '2001-01-01' from varnio.wallets where uuid = 'w1'),
          'received_at is the server''s, not the one sent');

-- bob sees none of it and cannot take it over.
select tests.authenticate_as(:'bob');
select is_empty($$select uuid from varnio.wallets$$, 'bob sees no wallet of alice''s');
select is_empty($$select uuid from varnio.ledger_entries$$, 'bob sees no entry of alice''s');
select throws_ok(format($$select tests.push_ledger('wallets', %L)$$, json_build_array(json_build_object(
        'uuid', 'w1', 'user_id', :'bob', 'updated_at', '2025-04-01T10:00:00Z', 'deleted', false,
        'name', 'Mine', 'kind', 'cash', 'archived', 0))),
    '42501', null, 'bob cannot overwrite alice''s wallet');
select throws_ok(format($$select tests.push_ledger('ledger_entries', %L)$$, json_build_array(json_build_object(
        'uuid', 'e9', 'user_id', :'alice', 'updated_at', '2025-04-01T10:00:00Z', 'deleted', false,
        'kind', 'deposit', 'amount', 1, 'date', '2025-03-01', 'wallet', 'w1'))),
    '42501', null, 'bob cannot write an entry in alice''s name');

-- The guard: an older stamp is kept out; equal stamps follow the tie order.
select tests.authenticate_as(:'alice');
select is_empty(format($$select tests.push_ledger('wallets', %L)$$, json_build_array(json_build_object(
        'uuid', 'w1', 'user_id', :'alice', 'updated_at', '2025-02-01T10:00:00Z', 'deleted', false,
        'name', 'Zzz', 'kind', 'online', 'archived', 0))),
    'an older wallet version is skipped');
select is_empty(format($$select tests.push_ledger('wallets', %L)$$, json_build_array(json_build_object(
        'uuid', 'w1', 'user_id', :'alice', 'updated_at', '2025-03-01T10:00:00Z', 'deleted', false,
        'name', 'Stars', 'kind', 'online', 'currency', 'USD', 'archived', 0))),
    'the same wallet again is skipped');
select is_empty(format($$select tests.push_ledger('wallets', %L)$$, json_build_array(json_build_object(
        'uuid', 'w1', 'user_id', :'alice', 'updated_at', '2025-03-01T10:00:00Z', 'deleted', false,
        'name', 'Apple', 'kind', 'online', 'currency', 'USD', 'archived', 0))),
    'an equal stamp with a lower name loses');
select results_eq(format($$select tests.push_ledger('wallets', %L)$$, json_build_array(json_build_object(
        'uuid', 'w1', 'user_id', :'alice', 'updated_at', '2025-03-01T10:00:00Z', 'deleted', false,
        'name', 'Stars', 'kind', 'online', 'currency', 'USD', 'archived', 1))),
    $$values ('w1')$$, 'an equal stamp with the greater archived flag wins');
select is_empty(format($$select tests.push_ledger('ledger_entries', %L)$$, json_build_array(json_build_object(
        'uuid', 'e1', 'user_id', :'alice', 'updated_at', '2025-03-01T10:00:00Z', 'deleted', false,
        'kind', 'deposit', 'amount', 400, 'date', '2025-03-01', 'wallet', 'w1', 'to_wallet', null, 'note', null))),
    'an equal stamp with a smaller amount loses');
select results_eq(format($$select tests.push_ledger('ledger_entries', %L)$$, json_build_array(json_build_object(
        'uuid', 'e1', 'user_id', :'alice', 'updated_at', '2025-03-01T10:00:00Z', 'deleted', true,
        'kind', 'deposit', 'amount', 1, 'date', '2025-03-01', 'wallet', 'w1', 'to_wallet', null, 'note', null))),
    $$values ('e1')$$, 'a tombstone with an equal stamp wins whatever its fields');
select is_empty(format($$select tests.push_ledger('ledger_entries', %L)$$, json_build_array(json_build_object(
        'uuid', 'e1', 'user_id', :'alice', 'updated_at', '2025-02-01T10:00:00Z', 'deleted', false,
        'kind', 'deposit', 'amount', 900, 'date', '2025-03-01', 'wallet', 'w1', 'to_wallet', null, 'note', null))),
    'an older entry version is skipped');
select throws_ok(format($$select tests.push_ledger('ledger_entries', %L)$$, json_build_array(json_build_object(
        'uuid', 'e2', 'user_id', :'alice', 'updated_at', (now() + interval '25 hours')::text, 'deleted', false,
        'kind', 'deposit', 'amount', 1, 'date', '2025-03-01', 'wallet', 'w1'))),
    '23514', null, 'a stamp more than a day ahead is refused');

-- The value limits: (table, row, rule broken).
select throws_ok(format($$select tests.push_ledger(%L, %L)$$, t, json_build_array(
        json_build_object('uuid', 'x', 'user_id', :'alice', 'updated_at', '2025-03-01T10:00:00Z') :: jsonb || fields)),
    '23514', format('new row for relation "%s" violates check constraint "%s"', t, rule), rule)
from (values
    ('wallets', '{"name": "", "kind": "cash", "archived": 0}'::jsonb, 'wallets_name_is_1_to_60_characters'),
    ('wallets', jsonb_build_object('name', repeat('é', 61), 'kind', 'cash', 'archived', 0),
     'wallets_name_is_1_to_60_characters'),
    ('wallets', '{"name": "Box", "kind": "bank", "archived": 0}', 'wallets_kind_is_cash_online_or_other'),
    ('wallets', '{"name": "Box", "kind": "cash", "currency": "dollars and cents", "archived": 0}',
     'wallets_currency_at_most_10_characters'),
    ('wallets', '{"name": "Box", "kind": "cash", "archived": 2}', 'wallets_archived_is_0_or_1'),
    ('ledger_entries', '{"kind": "gift", "amount": 1, "date": "2025-03-01", "wallet": "w1"}',
     'ledger_entries_kind_is_known'),
    ('ledger_entries', '{"kind": "deposit", "amount": 0, "date": "2025-03-01", "wallet": "w1"}',
     'ledger_entries_amount_fits_the_kind'),
    ('ledger_entries', '{"kind": "deposit", "amount": "NaN", "date": "2025-03-01", "wallet": "w1"}',
     'ledger_entries_amount_fits_the_kind'),
    ('ledger_entries', '{"kind": "adjustment", "amount": 0, "date": "2025-03-01", "wallet": "w1", "note": "x"}',
     'ledger_entries_amount_fits_the_kind'),
    ('ledger_entries', '{"kind": "deposit", "amount": 1, "date": "2025-02-30", "wallet": "w1"}',
     'ledger_entries_date_is_a_calendar_date'),
    ('ledger_entries', '{"kind": "deposit", "amount": 1, "date": "2025-03-01", "wallet": ""}',
     'ledger_entries_wallet_is_named'),
    ('ledger_entries', '{"kind": "transfer", "amount": 1, "date": "2025-03-01", "wallet": "w1", "to_wallet": "w1"}',
     'ledger_entries_transfer_names_another_wallet'),
    ('ledger_entries', jsonb_build_object('kind', 'deposit', 'amount', 1, 'date', '2025-03-01', 'wallet', 'w1',
                                          'note', repeat('n', 1001)), 'ledger_entries_note_at_most_1000_characters')
) as cases(t, fields, rule);

-- A negative adjustment with a note passes.
select lives_ok(format($$select tests.push_ledger('ledger_entries', %L)$$, json_build_array(json_build_object(
        'uuid', 'e3', 'user_id', :'alice', 'updated_at', '2025-03-01T10:00:00Z', 'deleted', false,
        'kind', 'adjustment', 'amount', -20, 'date', '2025-3-1', 'wallet', 'w1', 'note', 'fee'))),
    'a negative adjustment with a note and a one-digit month passes');

-- bob's ledger, for the deletion below.
select tests.authenticate_as(:'bob');
select lives_ok(format($$select tests.push_ledger('wallets', %L)$$, json_build_array(json_build_object(
        'uuid', 'wb', 'user_id', :'bob', 'updated_at', '2025-03-01T10:00:00Z', 'deleted', false,
        'name', 'Cage', 'kind', 'cash', 'archived', 0))), 'bob pushes a wallet');

select tests.authenticate_as(:'alice');
select lives_ok($$select varnio.delete_my_data()$$, 'alice calls delete_my_data');
reset role;
select is((select array_agg(uuid order by uuid) from varnio.wallets), array['wb'],
          'delete_my_data erased alice''s wallets only');
select is_empty($$select uuid from varnio.ledger_entries$$, 'and her ledger entries');

select * from finish();
rollback;
