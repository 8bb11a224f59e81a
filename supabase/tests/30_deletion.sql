-- Rows leave the table only through the two functions (or with the account).
\set alice '11111111-1111-4111-8111-111111111111'
\set bob   '22222222-2222-4222-8222-222222222222'
\set carol '33333333-3333-4333-8333-333333333333'
begin;
select plan(15);
select tests.seed();

-- No DELETE for anybody, not even on one's own rows.
select tests.authenticate_as(:'alice');
select throws_ok($$delete from varnio.sessions where uuid = 'a1'$$, '42501', 'permission denied for table sessions',
                 'alice cannot delete her own row');
select throws_ok($$delete from varnio.sessions where uuid = 'b1'$$, '42501', 'permission denied for table sessions',
                 'alice cannot delete bob''s row');
select tests.act_as_role('anon');
select throws_ok($$delete from varnio.sessions$$, '42501', 'permission denied for schema varnio', 'anon cannot delete');
select tests.act_as_role('service_role');
select throws_ok($$delete from varnio.sessions$$, '42501', 'permission denied for table sessions', 'service_role cannot delete');

-- The functions refuse callers without an account and change nothing.
select tests.act_as_role('anon');
select throws_ok($$select varnio.delete_my_data()$$, '42501', 'permission denied for schema varnio',
                 'anon cannot call delete_my_data');
select throws_ok($$select varnio.delete_my_account()$$, '42501', 'permission denied for schema varnio',
                 'anon cannot call delete_my_account');
select tests.act_as_role('authenticated');
select throws_ok($$select varnio.delete_my_data()$$, '42501', 'not signed in',
                 'delete_my_data refuses a token without an account');
select throws_ok($$select varnio.delete_my_account()$$, '42501', 'not signed in',
                 'delete_my_account refuses a token without an account');
reset role;
select is((select count(*) from varnio.sessions), 5::bigint, 'the refused calls deleted nothing');

-- alice erases her data and keeps her account.
select tests.authenticate_as(:'alice');
select lives_ok($$select varnio.delete_my_data()$$, 'alice calls delete_my_data');
reset role;
select results_eq(
    $$select (select array_agg(uuid order by uuid) from varnio.sessions),
             (select array_agg(email order by email) from auth.users)$$,
    $$values (array['b1', 'b2', 'c1'], array['alice@example.test', 'bob@example.test', 'carol@example.test'])$$,
    'delete_my_data erased alice''s rows only; every account remains');

-- bob deletes his account.
select tests.authenticate_as(:'bob');
select lives_ok($$select varnio.delete_my_account()$$, 'bob calls delete_my_account');
reset role;
select results_eq(
    $$select (select array_agg(uuid order by uuid) from varnio.sessions),
             (select array_agg(email order by email) from auth.users)$$,
    $$values (array['c1'], array['alice@example.test', 'carol@example.test'])$$,
    'delete_my_account erased bob''s rows and account only');

-- An account removed by the Auth service takes its rows with it.
select lives_ok(format($$delete from auth.users where id = %L$$, :'carol'), 'carol''s account is removed');
select is_empty($$select uuid from varnio.sessions$$, 'carol''s rows went with her account');

select * from finish();
rollback;
