-- Rows a project may hold when the bound on amounts arrives: amounts an
-- earlier program took (only finite was asked for), and a wallet and an
-- entry without a kind (the rule let null through). b-*, e-* and k-* rows
-- break a rule of the step, ok-* rows do not. The sessions' big blind, expenses, blinds
-- and bounties hold nothing beyond it, so those rules are validated at once.
alter table varnio.sessions disable trigger sessions_guard;
insert into varnio.sessions (uuid, user_id, updated_at, type, buy_in, cash_out, location, date, hours) values
    ('b-huge', '11111111-1111-4111-8111-111111111111', '2025-04-01T10:00:00Z', 'Cash', 0, 1e308, 'Home', '2025-04-01', 2),
    ('b-hours', '22222222-2222-4222-8222-222222222222', '2025-04-02T10:00:00Z', 'Cash', 10, 20, 'Home', '2025-04-02', 1e13),
    ('ok-bound', '11111111-1111-4111-8111-111111111111', '2025-04-03T10:00:00Z', 'Cash', -1e12, 1e12, 'Home', '2025-04-03', 1);
update varnio.sessions set received_at = '2000-01-01T00:00:00Z' where uuid in ('b-huge', 'b-hours', 'ok-bound');
alter table varnio.sessions enable trigger sessions_guard;

alter table varnio.ledger_entries disable trigger ledger_entries_guard;
insert into varnio.ledger_entries (uuid, user_id, updated_at, kind, amount, date, wallet, note) values
    ('e-huge', '11111111-1111-4111-8111-111111111111', '2025-04-01T10:00:00Z', 'deposit', 1e308, '2025-04-01', 'w1', null),
    ('e-low', '22222222-2222-4222-8222-222222222222', '2025-04-01T10:00:00Z', 'adjustment', -5e12, '2025-04-01', 'w2', 'fix'),
    ('ok-entry', '11111111-1111-4111-8111-111111111111', '2025-04-01T10:00:00Z', 'deposit', 1e12, '2025-04-01', 'w1', null),
    ('k-entry', '11111111-1111-4111-8111-111111111111', '2025-04-01T10:00:00Z', null, 5, '2025-04-01', 'w1', null);
update varnio.ledger_entries set received_at = '2000-01-01T00:00:00Z';
alter table varnio.ledger_entries enable trigger ledger_entries_guard;

alter table varnio.wallets disable trigger wallets_guard;
insert into varnio.wallets (uuid, user_id, updated_at, name, kind, currency, archived) values
    ('k-wallet', '22222222-2222-4222-8222-222222222222', '2025-04-01T10:00:00Z', 'Box', null, null, 0),
    ('ok-wallet', '11111111-1111-4111-8111-111111111111', '2025-04-01T10:00:00Z', 'Stars', 'online', 'USD', 0);
update varnio.wallets set received_at = '2000-01-01T00:00:00Z';
alter table varnio.wallets enable trigger wallets_guard;

-- Every row as it was right before the migration, for the tests to compare with.
create table upgrade_fixture.sessions_before_bounds as select * from varnio.sessions;
create table upgrade_fixture.ledger_entries_before_bounds as select * from varnio.ledger_entries;
create table upgrade_fixture.wallets_before_bounds as select * from varnio.wallets;
grant select on upgrade_fixture.sessions_before_bounds, upgrade_fixture.ledger_entries_before_bounds,
                upgrade_fixture.wallets_before_bounds to public;
