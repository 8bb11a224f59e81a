-- The pull: GET /sessions?select=...&updated_at=gt.<since>&order=updated_at.asc
-- &limit=&offset=, which names no account; the rows come back as the data API
-- writes them (to_json, with the session time zone UTC as on Supabase).
\set alice '11111111-1111-4111-8111-111111111111'
\set bob   '22222222-2222-4222-8222-222222222222'
begin;
select plan(6);
select tests.seed();
set local timezone to 'UTC';

-- More of alice's rows around the since value 2025-03-14T09:25:00.250Z, two of
-- them sharing one time stamp, with bob's rows in between.
insert into varnio.sessions (uuid, user_id, updated_at, type, buy_in, cash_out, date) values
    ('p-at-since', :'alice', '2025-03-14T09:25:00.250Z', 'Cash', 0, 0, '2025-03-14'),
    ('p1',         :'alice', '2025-03-14T09:25:00.251Z', 'Cash', 0, 0, '2025-03-14'),
    ('p3b',        :'alice', '2025-03-14T10:00:00Z',     'Cash', 0, 0, '2025-03-14'),
    ('p3a',        :'alice', '2025-03-14T10:00:00Z',     'Cash', 0, 0, '2025-03-14'),
    ('p2',         :'alice', '2025-03-14T11:30:00+02:00', 'Cash', 0, 0, '2025-03-14'),
    ('p4',         :'alice', '2025-03-15T00:00:00.123456Z', 'Cash', 0, 0, '2025-03-14'),
    ('q1',         :'bob',   '2025-03-14T09:30:00Z',     'Cash', 0, 0, '2025-03-14'),
    ('q2',         :'bob',   '2025-03-14T10:00:00Z',     'Cash', 0, 0, '2025-03-14');

select tests.authenticate_as(:'alice');
prepare pull(int, int) as
    select uuid from varnio.sessions
     where updated_at > '2025-03-14T09:25:00.250Z'
     order by updated_at, uuid
     limit $1 offset $2;

select results_eq($$execute pull(2, 0)$$, array['p1', 'p2'], 'first page: alice''s two earliest rows after since');
select results_eq($$execute pull(2, 2)$$, array['p3a', 'p3b'], 'second page: equal time stamps in uuid order');
select results_eq($$execute pull(2, 4)$$, array['p4'], 'last page: the rest');
select is_empty($$execute pull(2, 6)$$, 'a page past the end is empty');

select results_eq(
    $$select to_json(updated_at)::text from varnio.sessions where uuid in ('p1', 'p2', 'p4') order by updated_at$$,
    array['"2025-03-14T09:25:00.251+00:00"', '"2025-03-14T09:30:00+00:00"', '"2025-03-15T00:00:00.123456+00:00"'],
    'updated_at comes back as the instant pushed, with offset +00:00');

-- The pull is served by the index: the policy supplies the account, the index
-- the order.
set local enable_seqscan to off;
select matches(
    (select string_agg(line, E'\n') from tests.plan_of(
        $$select uuid from varnio.sessions where updated_at > '2025-03-14T09:25:00.250Z'
          order by updated_at, uuid limit 500 offset 0$$) as line),
    'Index (Only )?Scan using sessions_pull_idx',
    'the pull is an index scan on sessions_pull_idx');

select * from finish();
rollback;
