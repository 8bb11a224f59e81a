-- Rows a project may hold when the limits arrive: written before any check,
-- by devices, by hand or by a faulty client. Each uuid says what is wrong:
-- r-* can be repaired without guessing, u-* cannot, g-* is within every
-- limit. Notes and big_blind hold nothing out of range and hours only a NaN,
-- so those three rules can be validated at once.
insert into auth.users (id, email) values
    ('11111111-1111-4111-8111-111111111111', 'alice@example.test'),
    ('22222222-2222-4222-8222-222222222222', 'bob@example.test');

alter table varnio.sessions disable trigger sessions_guard;
insert into varnio.sessions (uuid, user_id, updated_at, type, buy_in, cash_out, location, date,
                             hours, big_blind, field_size, game, start_time, expenses, notes) values
    ('g-1', '11111111-1111-4111-8111-111111111111', '2025-03-01T10:00:00Z', 'Cash', 100, 150, 'Home', '2025-3-1',
     2, 1, null, 'NLH', '19:30', 0, 'fine'),
    ('r-time', '11111111-1111-4111-8111-111111111111', '2025-03-02T10:00:00.250Z', 'Cash', 100, 150, 'Home', '2025-03-02',
     null, null, null, null, E' 9:30\t', null, null),
    ('r-blank-time', '22222222-2222-4222-8222-222222222222', '2025-03-02T10:00:00Z', 'Cash', 100, 150, 'Home', '2025-03-02',
     null, null, null, null, '   ', null, null),
    ('r-nan', '11111111-1111-4111-8111-111111111111', '2025-03-03T10:00:00Z', 'Cash', 100, 150, 'Home', '2025-03-03',
     'NaN', 'NaN', null, null, null, 'NaN', null),
    ('u-mixed', '11111111-1111-4111-8111-111111111111', '2025-03-04T10:00:00Z', 'Cash', 100, 150, 'Home', '2025-03-04',
     null, null, null, repeat('g', 500), '9:30', null, null),
    ('u-future', '11111111-1111-4111-8111-111111111111', now() + interval '30 hours', 'Cash', 100, 150, 'Home', '2025-03-04',
     null, null, null, null, '9:30', null, null),
    ('u-location', '11111111-1111-4111-8111-111111111111', '2025-03-05T10:00:00Z', 'Cash', 100, 150, repeat('L', 101), '2025-03-05',
     null, null, null, null, null, null, null),
    ('u-type', '11111111-1111-4111-8111-111111111111', '2025-03-05T10:00:00Z', '', 100, 150, 'Home', '2025-03-05',
     null, null, null, null, null, null, null),
    ('u-no-type', '22222222-2222-4222-8222-222222222222', '2025-03-05T10:00:00Z', null, 100, 150, 'Home', '2025-03-05',
     null, null, null, null, null, null, null),
    ('u-date', '11111111-1111-4111-8111-111111111111', '2025-03-05T10:00:00Z', 'Cash', 100, 150, 'Home', '2024-02-30',
     null, null, null, null, null, null, null),
    ('u-no-date', '11111111-1111-4111-8111-111111111111', '2025-03-05T10:00:00Z', 'Cash', 100, 150, 'Home', null,
     null, null, null, null, null, null, null),
    ('u-amounts', '11111111-1111-4111-8111-111111111111', '2025-03-05T10:00:00Z', 'Cash', 'NaN', null, 'Home', '2025-03-05',
     null, null, null, null, null, null, null),
    ('u-time', '11111111-1111-4111-8111-111111111111', '2025-03-05T10:00:00Z', 'Cash', 100, 150, 'Home', '2025-03-05',
     null, null, null, null, '25:99', null, null),
    ('u-expenses', '11111111-1111-4111-8111-111111111111', '2025-03-05T10:00:00Z', 'Cash', 100, 150, 'Home', '2025-03-05',
     null, null, null, null, null, -5, null);
update varnio.sessions set received_at = '2000-01-01T00:00:00Z';
alter table varnio.sessions enable trigger sessions_guard;

-- The rows as they were, for the tests to compare with.
create schema upgrade_fixture;
create table upgrade_fixture.sessions_before as select * from varnio.sessions;
grant usage on schema upgrade_fixture to public;
grant select on upgrade_fixture.sessions_before to public;
