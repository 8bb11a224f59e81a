-- Who may do what, as the catalog records it. The deletion functions run with
-- their owner's rights, so they must not look names up through the caller's
-- search_path.
begin;
select plan(22);

select ok((select relrowsecurity from pg_class where oid = 'varnio.sessions'::regclass),
          'row level security is on for varnio.sessions');

select table_privs_are('varnio', 'sessions', 'authenticated', array['SELECT', 'INSERT', 'UPDATE'],
                       'authenticated may select, insert and update, and nothing else');
select table_privs_are('varnio', 'sessions', 'anon', array[]::text[],
                       'anon has no privilege on varnio.sessions');
select table_privs_are('varnio', 'sessions', 'service_role', array['SELECT', 'INSERT', 'UPDATE'],
                       'service_role may not delete either');
select ok(not has_schema_privilege('anon', 'varnio', 'usage'), 'anon cannot use the schema');

-- (function, role, may execute)
select is(has_function_privilege(r, f, 'execute'), allowed,
          format('%s: execute for %s is %s', f, r, allowed))
from (values ('varnio.delete_my_data()', 'authenticated', true),
             ('varnio.delete_my_data()', 'anon', false),
             ('varnio.delete_my_data()', 'service_role', false),
             ('varnio.delete_my_account()', 'authenticated', true),
             ('varnio.delete_my_account()', 'anon', false),
             ('varnio.delete_my_account()', 'service_role', false),
             ('varnio.sessions_out_of_range()', 'service_role', true),
             ('varnio.sessions_out_of_range()', 'authenticated', false),
             ('varnio.sessions_out_of_range()', 'anon', false),
             ('varnio.ledger_entries_out_of_range()', 'service_role', true),
             ('varnio.ledger_entries_out_of_range()', 'authenticated', false),
             ('varnio.ledger_entries_out_of_range()', 'anon', false),
             ('varnio.wallets_out_of_range()', 'service_role', true),
             ('varnio.wallets_out_of_range()', 'authenticated', false),
             ('varnio.wallets_out_of_range()', 'anon', false)) as t(f, r, allowed);
select results_eq(
    $$select p.oid::regprocedure::text, p.prosecdef, p.proconfig collate "default"
        from pg_proc p where p.pronamespace = 'varnio'::regnamespace order by 1$$,
    $$values ('varnio.deal_entries_guard()', false, array['search_path=""']),
             ('varnio.deals_guard()', false, array['search_path=""']),
             ('varnio.delete_my_account()', true, array['search_path=""']),
             ('varnio.delete_my_data()', true, array['search_path=""']),
             ('varnio.ledger_entries_guard()', false, array['search_path=""']),
             ('varnio.ledger_entries_out_of_range()', false, array['search_path=""']),
             ('varnio.pieces_are_canonical(text)', false, array['search_path=""']),
             ('varnio.rates_guard()', false, array['search_path=""']),
             ('varnio.sessions_guard()', false, array['search_path=""']),
             ('varnio.sessions_out_of_range()', false, array['search_path=""']),
             ('varnio.wallets_guard()', false, array['search_path=""']),
             ('varnio.wallets_out_of_range()', false, array['search_path=""'])$$,
    'varnio holds the two deletion functions, security definer, the trigger guards and the reports of rows out of range, each with an empty search_path');

select has_index('varnio', 'sessions', 'sessions_pull_idx', array['user_id', 'updated_at', 'uuid'],
                 'an index serves the pull by account, time and uuid');

select * from finish();
rollback;
