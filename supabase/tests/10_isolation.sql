-- Each account sees and changes only its own rows; anon reaches nothing.
\set alice '11111111-1111-4111-8111-111111111111'
\set bob   '22222222-2222-4222-8222-222222222222'
begin;
select plan(15);
select tests.seed();

-- Reading
select tests.authenticate_as(:'alice');
select results_eq($$select uuid from varnio.sessions order by uuid$$,
                  array['a1', 'a2'], 'alice sees exactly her rows');
select is_empty($$select uuid from varnio.sessions where uuid in ('b1', 'b2', 'c1')$$,
                'alice finds no row of bob or carol, even by uuid');
select tests.authenticate_as(:'bob');
select results_eq($$select uuid from varnio.sessions order by uuid$$,
                  array['b1', 'b2'], 'bob sees exactly his rows');

-- Updating. A statement that reads no column (no WHERE, no RETURNING) is held
-- back by the update policy alone, so the plain forms are tried too. Each
-- update moves updated_at forward: the guard keeps a row whose stamp would
-- not be newer, and then no policy would be asked at all.
select tests.authenticate_as(:'alice');
select is_empty($$update varnio.sessions set location = 'taken', updated_at = now() where uuid = 'b1' returning uuid$$,
                'alice''s update of bob''s row matches nothing');
select lives_ok($$update varnio.sessions set location = 'Kitchen', updated_at = now()$$,
                'alice updates without a filter (checked below: only her rows changed)');
select throws_ok(format($$update varnio.sessions set user_id = %L, updated_at = now() + interval '1 second' where uuid = 'a1'$$, :'bob'),
                 '42501', 'new row violates row-level security policy for table "sessions"',
                 'alice cannot hand her row to bob');
select throws_ok(format($$update varnio.sessions set user_id = %L, updated_at = now() + interval '1 second'$$, :'bob'),
                 '42501', 'new row violates row-level security policy for table "sessions"',
                 'alice cannot hand her rows to bob with an unfiltered update');

-- Inserting
select throws_ok(format($$insert into varnio.sessions (uuid, user_id, type, buy_in, cash_out, date) values ('x1', %L, 'Cash', 0, 0, '2025-03-05')$$, :'bob'),
                 '42501', 'new row violates row-level security policy for table "sessions"',
                 'alice cannot insert a row owned by bob');
select lives_ok($$insert into varnio.sessions (uuid, type, buy_in, cash_out, date) values ('a3', 'Cash', 0, 0, '2025-03-05')$$,
                'alice inserts a row without naming the owner');

-- Calls without an account: a token without "sub" and the anon key.
select tests.act_as_role('authenticated');
select is_empty($$select uuid from varnio.sessions$$, 'a token without an account sees nothing');
select throws_ok($$insert into varnio.sessions (uuid, type, buy_in, cash_out, date) values ('x2', 'Cash', 0, 0, '2025-03-05')$$,
                 '42501', 'new row violates row-level security policy for table "sessions"',
                 'a token without an account inserts nothing');
select tests.act_as_role('anon');
select throws_ok($$select uuid from varnio.sessions$$, '42501', 'permission denied for schema varnio', 'anon cannot read');
select throws_ok($$insert into varnio.sessions (uuid, type, buy_in, cash_out, date) values ('x3', 'Cash', 0, 0, '2025-03-05')$$,
                 '42501', 'permission denied for schema varnio', 'anon cannot insert');
select throws_ok($$update varnio.sessions set location = 'anon', updated_at = now()$$, '42501', 'permission denied for schema varnio',
                 'anon cannot update');

-- What is really stored, seen past row level security.
reset role;
select results_eq(
    $$select uuid, user_id::text, location from varnio.sessions order by uuid$$,
    format($$values ('a1', %1$L, 'Kitchen'), ('a2', %1$L, 'Kitchen'), ('a3', %1$L, null),
                    ('b1', %2$L, 'Casino'), ('b2', %2$L, 'Online'),
                    ('c1', '33333333-3333-4333-8333-333333333333', 'Pub')$$, :'alice', :'bob'),
    'only alice''s rows changed; her new row is hers');

select * from finish();
rollback;
