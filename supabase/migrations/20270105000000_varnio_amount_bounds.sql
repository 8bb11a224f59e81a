-- Varnio sync backend, eighth step: every amount within a trillion either
-- way, and a kind for every wallet and ledger entry.
--
-- Until now an amount only had to be finite: two sessions of 1e308 overflow
-- every sum of the log, and each device that pulled them showed its totals
-- as "—". The program reads every amount (and the hours) within -10^12 to
-- 10^12, and so does the server now, with one CHECK constraint per column,
-- named after the rule, refused with SQLSTATE 23514 like the other limits:
--
--   sessions.buy_in, cash_out, hours, big_blind, expenses,
--   small_blind, straddle, bounties          sessions_<column>_within_1e12
--   ledger_entries.amount                    ledger_entries_amount_within_1e12
--
-- Each holds "<column> between -1e12 and 1e12": null passes (the column's
-- other rule decides whether it may be null), NaN and the infinities fail
-- it too (NaN sorts above every number in PostgreSQL). The other rules of a
-- column still hold; where a value breaks several, the refusal names the
-- first by name, as PostgreSQL checks them in that order. Decimals are not
-- limited: an amount keeps the digits it was written with.
--
-- Rows already stored beyond the bound are kept exactly as they are (no
-- guess at what a player meant by 1e308 would be right): the constraints
-- are added NOT VALID, so every insert and update is held to them from now
-- on while the stored rows stay; each one that no stored row breaks is then
-- validated, and for the others the migration raises a notice with the
-- number of rows. varnio.sessions_out_of_range() (fourth step) lists the
-- sessions with the rules they break, this one included, and
-- varnio.ledger_entries_out_of_range() and varnio.wallets_out_of_range() do
-- the same for the ledger's tables; all are for the service role only. A device fixes a kept row by pushing a
-- newer version within the bound, after which "alter table ... validate
-- constraint <name>" records that every row obeys.
--
-- The kind. "kind in (...)" holds for a null kind as well (a CHECK fails
-- only when it is false), so the server took a wallet or an entry without
-- one, which no device can read. The two rules are replaced by the same
-- rules with "kind is not null" first, under the same names, added NOT
-- VALID and validated where no stored row lacks a kind, as above:
--
--   wallets_kind_is_cash_online_or_other       kind given: cash, online or other
--   ledger_entries_kind_is_known               kind given: deposit, withdrawal,
--                                              transfer, bonus or adjustment
--
-- Programs of earlier versions keep working: their pushes are held to the
-- same bound, and a push of a record beyond it is refused, with the rule's
-- name, until the record is changed.

alter table varnio.sessions
    add constraint sessions_buy_in_within_1e12 check (buy_in between -1e12 and 1e12) not valid,
    add constraint sessions_cash_out_within_1e12 check (cash_out between -1e12 and 1e12) not valid,
    add constraint sessions_hours_within_1e12 check (hours between -1e12 and 1e12) not valid,
    add constraint sessions_big_blind_within_1e12 check (big_blind between -1e12 and 1e12) not valid,
    add constraint sessions_expenses_within_1e12 check (expenses between -1e12 and 1e12) not valid,
    add constraint sessions_small_blind_within_1e12 check (small_blind between -1e12 and 1e12) not valid,
    add constraint sessions_straddle_within_1e12 check (straddle between -1e12 and 1e12) not valid,
    add constraint sessions_bounties_within_1e12 check (bounties between -1e12 and 1e12) not valid;

alter table varnio.ledger_entries
    add constraint ledger_entries_amount_within_1e12 check (amount between -1e12 and 1e12) not valid,
    drop constraint ledger_entries_kind_is_known,
    add constraint ledger_entries_kind_is_known
        check (kind is not null and kind in ('deposit', 'withdrawal', 'transfer', 'bonus', 'adjustment')) not valid;

alter table varnio.wallets
    drop constraint wallets_kind_is_cash_online_or_other,
    add constraint wallets_kind_is_cash_online_or_other
        check (kind is not null and kind in ('cash', 'online', 'other')) not valid;

-- Which stored entries (wallets) break which rule, one line per row and
-- rule, as sessions_out_of_range() has it for the sessions: the rules are
-- read from the catalog (constraint definitions, not input), the caller's
-- rights apply, and only the service role may call them.
create function varnio.ledger_entries_out_of_range()
returns table (uuid text, user_id uuid, updated_at timestamptz, rule text)
language plpgsql
stable
set search_path = ''
as $$
declare
    constraint_row record;
begin
    for constraint_row in
        select c.conname::text as name, pg_catalog.pg_get_expr(c.conbin, c.conrelid) as test
          from pg_catalog.pg_constraint c
         where c.conrelid = 'varnio.ledger_entries'::regclass and c.contype = 'c'
         order by c.conname
    loop
        return query execute format(
            'select e.uuid, e.user_id, e.updated_at, %L::text from varnio.ledger_entries e where (%s) is false order by e.uuid',
            constraint_row.name, constraint_row.test);
    end loop;
end;
$$;

create function varnio.wallets_out_of_range()
returns table (uuid text, user_id uuid, updated_at timestamptz, rule text)
language plpgsql
stable
set search_path = ''
as $$
declare
    constraint_row record;
begin
    for constraint_row in
        select c.conname::text as name, pg_catalog.pg_get_expr(c.conbin, c.conrelid) as test
          from pg_catalog.pg_constraint c
         where c.conrelid = 'varnio.wallets'::regclass and c.contype = 'c'
         order by c.conname
    loop
        return query execute format(
            'select w.uuid, w.user_id, w.updated_at, %L::text from varnio.wallets w where (%s) is false order by w.uuid',
            constraint_row.name, constraint_row.test);
    end loop;
end;
$$;

revoke all on function varnio.ledger_entries_out_of_range() from public, anon, authenticated;
revoke all on function varnio.wallets_out_of_range() from public, anon, authenticated;
grant execute on function varnio.ledger_entries_out_of_range() to service_role;
grant execute on function varnio.wallets_out_of_range() to service_role;

-- Validate each rule of this step that no stored row breaks; report the
-- rest. Rows are only read here: nothing stored changes.
do $$
declare
    rule record;
    rows_out integer;
begin
    for rule in
        select c.conrelid::regclass as relation, c.conrelid::regclass::text as table_name, c.conname::text as name
          from pg_catalog.pg_constraint c
         where c.conrelid in ('varnio.sessions'::regclass, 'varnio.ledger_entries'::regclass, 'varnio.wallets'::regclass)
           and c.contype = 'c' and not c.convalidated
           and (c.conname like '%\_within\_1e12'
                or c.conname in ('ledger_entries_kind_is_known', 'wallets_kind_is_cash_online_or_other'))
         order by 2, 3
    loop
        execute format('select count(*) from %s_out_of_range() where rule = %L', rule.table_name, rule.name)
           into rows_out;
        if rows_out = 0 then
            execute format('alter table %s validate constraint %I', rule.relation, rule.name);
        else
            raise notice '% stored row(s) of % break % and are kept as they are; select * from %s_out_of_range() lists them',
                rows_out, rule.table_name, rule.name, rule.table_name;
        end if;
    end loop;
end;
$$;
