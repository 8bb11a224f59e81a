-- The pull by received_at in keyset pages: each page asks for the rows after
-- the last (received_at, uuid) of the page before,
--   GET /sessions?select=...&or=(received_at.gt.X,and(received_at.eq.X,uuid.gt.Y))
--       &order=received_at.asc,uuid.asc&limit=N
-- so rows sharing one received_at are split across pages without loss, and a
-- row rewritten meanwhile comes again later instead of pushing others out of
-- the page they were due in.
\set alice '11111111-1111-4111-8111-111111111111'
\set bob   '22222222-2222-4222-8222-222222222222'
begin;
select plan(7);
select tests.seed();
set local timezone to 'UTC';

insert into varnio.sessions (uuid, user_id, updated_at, type, buy_in, cash_out, date) values
    ('k1',  :'alice', '2025-03-14T09:00:00Z', 'Cash', 0, 0, '2025-03-14'),
    ('k2a', :'alice', '2025-03-14T09:00:00Z', 'Cash', 0, 0, '2025-03-14'),
    ('k2b', :'alice', '2025-03-14T09:00:00Z', 'Cash', 0, 0, '2025-03-14'),
    ('k2c', :'alice', '2025-03-14T09:00:00Z', 'Cash', 0, 0, '2025-03-14'),
    ('k3',  :'alice', '2025-03-14T09:00:00Z', 'Cash', 0, 0, '2025-03-14'),
    ('q2',  :'bob',   '2025-03-14T09:00:00Z', 'Cash', 0, 0, '2025-03-14');
-- Their received_at as the server noted it, past the guard: k2a, k2b, k2c
-- and bob's q2 were received in one instant.
alter table varnio.sessions disable trigger sessions_guard;
update varnio.sessions set received_at = '2000-01-01T00:00:00Z' where uuid in ('a1', 'a2', 'b1', 'b2', 'c1');
update varnio.sessions set received_at = '2025-03-14T10:00:00Z' where uuid = 'k1';
update varnio.sessions set received_at = '2025-03-14T10:00:01Z' where uuid in ('k2a', 'k2b', 'k2c', 'q2');
update varnio.sessions set received_at = '2025-03-14T10:00:02Z' where uuid = 'k3';
alter table varnio.sessions enable trigger sessions_guard;

select tests.authenticate_as(:'alice');
prepare first_page(timestamptz, int) as
    select uuid from varnio.sessions where received_at > $1 order by received_at, uuid limit $2;
prepare next_page(timestamptz, text, int) as
    select uuid from varnio.sessions
     where received_at > $1 or (received_at = $1 and uuid > $2)
     order by received_at, uuid limit $3;

select results_eq($$execute first_page('2025-01-01T00:00:00Z', 2)$$, array['k1', 'k2a'], 'first page: after the since value');
select results_eq($$execute next_page('2025-03-14T10:00:01Z', 'k2a', 2)$$, array['k2b', 'k2c'],
                  'second page: the rest of one instant, bob''s row of that instant left out');

-- k1, already sent, is edited on another device before the third page.
select lives_ok(format($$select tests.push_as_sent(%L)$$, json_build_array(json_build_object(
                    'type', 'Cash', 'buy_in', 5, 'cash_out', 0, 'date', '2025-03-14', 'uuid', 'k1',
                    'user_id', :'alice', 'updated_at', '2025-03-14T11:00:00Z', 'deleted', false))),
                'k1 is rewritten between two pages');
select results_eq($$execute next_page('2025-03-14T10:00:01Z', 'k2c', 2)$$, array['k3', 'k1'],
                  'third page: the row due next, then the rewritten one again');
select is_empty(format($$execute next_page(%L, 'k1', 2)$$, now()), 'a page after the last row is empty');

-- Served by the index: the account from the policy, then the order.
set local enable_seqscan to off;
select matches(
    (select string_agg(line, E'\n') from tests.plan_of(
        $$select uuid from varnio.sessions
           where received_at > '2025-03-14T10:00:01Z' or (received_at = '2025-03-14T10:00:01Z' and uuid > 'k2a')
           order by received_at, uuid limit 500$$) as line),
    'Index (Only )?Scan using sessions_received_idx',
    'a keyset page is an index scan on sessions_received_idx');
-- With the lower bound said outright (it changes no result), the scan starts
-- at X instead of the account's first row.
select matches(
    (select string_agg(line, E'\n') from tests.plan_of(
        $$select uuid from varnio.sessions
           where received_at >= '2025-03-14T10:00:01Z'
             and (received_at > '2025-03-14T10:00:01Z' or (received_at = '2025-03-14T10:00:01Z' and uuid > 'k2a'))
           order by received_at, uuid limit 500$$) as line),
    'Index Cond: \(\(user_id = .*\) AND \(received_at >= ',
    'a keyset page bounded by received_at=gte.X is a range of sessions_received_idx');

select * from finish();
rollback;
