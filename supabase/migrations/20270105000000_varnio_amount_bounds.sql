-- Varnio sync backend, eighth step: every amount within a trillion either way.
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
-- varnio.ledger_entries_out_of_range() does the same for the entries; both
-- are for the service role only. A device fixes a kept row by pushing a
-- newer version within the bound, after which "alter table ... validate
-- constraint <name>" records that every row obeys.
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
    add constraint ledger_entries_amount_within_1e12 check (amount between -1e12 and 1e12) not valid;

-- Which stored entries break which rule, one line per row and rule, as
-- sessions_out_of_range() has it for the sessions: the rules are read from
-- the catalog (constraint definitions, not input), the caller's rights
-- apply, and only the service role may call it.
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

revoke all on function varnio.ledger_entries_out_of_range() from public, anon, authenticated;
grant execute on function varnio.ledger_entries_out_of_range() to service_role;

-- Validate each new rule that no stored row breaks; report the rest. Rows
-- are only read here: nothing stored changes.
do $$
declare
    rule_name text;
    table_name text;
    rows_out integer;
begin
    for table_name, rule_name, rows_out in
        select 'sessions', c.conname, count(o.rule)
          from pg_catalog.pg_constraint c
          left join varnio.sessions_out_of_range() o on o.rule = c.conname
         where c.conrelid = 'varnio.sessions'::regclass and c.contype = 'c'
           and c.conname like '%\_within\_1e12' and not c.convalidated
         group by c.conname
        union all
        select 'ledger_entries', c.conname, count(o.rule)
          from pg_catalog.pg_constraint c
          left join varnio.ledger_entries_out_of_range() o on o.rule = c.conname
         where c.conrelid = 'varnio.ledger_entries'::regclass and c.contype = 'c'
           and c.conname like '%\_within\_1e12' and not c.convalidated
         group by c.conname
         order by 1, 2
    loop
        if rows_out = 0 then
            execute format('alter table varnio.%I validate constraint %I', table_name, rule_name);
        else
            raise notice '% stored row(s) of % break % and are kept as they are; select * from varnio.%I_out_of_range() lists them',
                rows_out, table_name, rule_name, table_name;
        end if;
    end loop;
end;
$$;
