-- Varnio sync backend: amounts in more than one currency.
--
-- The player's currency is a setting of each computer and never reaches the
-- server. What does:
--
--   sessions.currency               the currency of a session's amounts: an
--                                   ISO 4217 code (three capital letters), or
--                                   null for the player's own; nullable, no
--                                   default
--   ledger_entries.received_amount  what a transfer between wallets of two
--                                   currencies brought into the receiving
--                                   wallet, in its currency; null: the
--                                   amount sent arrived
--   varnio.rates                    rates of exchange: on `date`, one euro
--                                   bought `rate` units of `currency`, as
--                                   the European Central Bank publishes them
--
-- Which codes exist is the program's table; the server checks the form (an
-- unknown code of the right form is the program's to refuse, as it reads
-- every pulled row by its own rules).
--
-- A wallet's currency stays the label it was (up to 10 characters): the
-- program reads a label that is a code, or a sign such as "€", as that
-- currency. Its one new rule is the form every version of the program has
-- always written it in (not empty, no white space at either end), added
-- NOT VALID so that no stored row is read again for it.
--
-- A push of an earlier program names only the columns it knows, so its
-- upsert leaves the currency of a stored session and the amount received
-- of a stored entry as they are; rows stored before this step hold null,
-- which every new rule takes. Earlier programs never touch the rates. A
-- refused push is answered with SQLSTATE 23514 naming the rule.
--
-- The guards of sessions and ledger entries go on with the new column last
-- in their tie order; the rates' guard compares date, currency, rate. Both
-- deletion functions erase the rates too.

alter table varnio.sessions
    add column currency text;

alter table varnio.sessions
    add constraint sessions_currency_is_three_capital_letters
        check (currency ~ '^[A-Z]{3}$');

alter table varnio.ledger_entries
    add column received_amount double precision;

-- NaN counts as greater than every number in PostgreSQL, so the bound
-- refuses it with the infinities.
alter table varnio.ledger_entries
    add constraint ledger_entries_received_amount_above_0_within_1e12
        check (received_amount > 0 and received_amount <= 1e12),
    add constraint ledger_entries_received_amount_only_for_a_transfer
        check (received_amount is null or kind = 'transfer');

alter table varnio.wallets
    add constraint wallets_currency_is_a_trimmed_label
        check (currency <> '' and currency !~ '^[ \t\n\r\f\v]' and currency !~ '[ \t\n\r\f\v]$') not valid;

create table varnio.rates (
    uuid         text        primary key,
    user_id      uuid        not null default auth.uid()
                             references auth.users (id) on delete cascade,
    updated_at   timestamptz not null default now(),
    deleted      boolean     not null default false,
    received_at  timestamptz not null default now(),
    date         text,
    currency     text,
    rate         double precision,
    -- Zero-padded, so that the texts sort as the dates do.
    constraint rates_date_is_a_calendar_date
        check (case
            when date is null then false
            when date !~ '^[0-9]{4}-[0-9]{2}-[0-9]{2}$' then false
            when split_part(date, '-', 1)::int < 1 then false
            when split_part(date, '-', 2)::int not between 1 and 12 then false
            else split_part(date, '-', 3)::int between 1 and
                 extract(day from make_date(split_part(date, '-', 1)::int, split_part(date, '-', 2)::int, 1)
                                  + interval '1 month - 1 day')
        end),
    constraint rates_currency_is_three_capital_letters
        check (currency is not null and currency ~ '^[A-Z]{3}$'),
    -- Every rate is against the euro; the euro's own is 1 and never stored.
    constraint rates_currency_is_not_the_base
        check (currency <> 'EUR'),
    constraint rates_rate_is_finite_and_above_0
        check (rate is not null and rate not in ('NaN', 'Infinity', '-Infinity') and rate > 0)
);

comment on table varnio.rates is
    'Varnio rates of exchange (units of a currency per euro on a date), one per uuid; each account sees only its own.';

create index rates_received_idx on varnio.rates (user_id, received_at, uuid);

revoke all on table varnio.rates from public, anon, authenticated, service_role;
grant select, insert, update on table varnio.rates to authenticated, service_role;

alter table varnio.rates enable row level security;

create policy rates_select_own on varnio.rates
    for select to authenticated using (user_id = (select auth.uid()));
create policy rates_insert_own on varnio.rates
    for insert to authenticated with check (user_id = (select auth.uid()));
create policy rates_update_own on varnio.rates
    for update to authenticated
    using (user_id = (select auth.uid())) with check (user_id = (select auth.uid()));

-- The guard of the ledger's step, comparing the rate's fields in table order.
create function varnio.rates_guard()
returns trigger
language plpgsql
set search_path = ''
as $$
declare
    incoming_wins boolean;
begin
    if new.updated_at > now() + interval '24 hours' then
        raise exception 'updated_at % is more than 24 hours ahead of the server clock', new.updated_at
            using errcode = '23514';
    end if;
    if tg_op = 'UPDATE' then
        if new.updated_at < old.updated_at then
            return null;
        end if;
        if new.updated_at = old.updated_at then
            incoming_wins := case
                when new.deleted <> old.deleted then new.deleted
                when new.date is distinct from old.date then
                    old.date is null or new.date collate "C" > old.date collate "C"
                when new.currency is distinct from old.currency then
                    old.currency is null or new.currency collate "C" > old.currency collate "C"
                when new.rate is distinct from old.rate then
                    old.rate is null or new.rate > old.rate
            end;
            if incoming_wins is not true then
                return null;
            end if;
        end if;
    end if;
    new.received_at := now();
    return new;
end;
$$;

create trigger rates_guard
    before insert or update on varnio.rates
    for each row execute function varnio.rates_guard();

revoke all on function varnio.rates_guard() from public, anon, authenticated, service_role;

-- The sessions' guard of the seventh step with the currency last in the tie order.
create or replace function varnio.sessions_guard()
returns trigger
language plpgsql
set search_path = ''
as $$
declare
    incoming_wins boolean;
begin
    if new.updated_at > now() + interval '24 hours' then
        raise exception 'updated_at % is more than 24 hours ahead of the server clock', new.updated_at
            using errcode = '23514';
    end if;
    if tg_op = 'UPDATE' then
        if new.updated_at < old.updated_at then
            return null;
        end if;
        if new.updated_at = old.updated_at then
            -- The first field that differs decides; "x is null or y > x"
            -- makes null the lowest value. Equal contents leave the CASE
            -- without a result: the row is skipped as well.
            incoming_wins := case
                when new.deleted <> old.deleted then new.deleted
                when new.type is distinct from old.type then
                    old.type is null or new.type collate "C" > old.type collate "C"
                when new.buy_in is distinct from old.buy_in then
                    old.buy_in is null or new.buy_in > old.buy_in
                when new.cash_out is distinct from old.cash_out then
                    old.cash_out is null or new.cash_out > old.cash_out
                when new.location is distinct from old.location then
                    old.location is null or new.location collate "C" > old.location collate "C"
                when new.date is distinct from old.date then
                    old.date is null or new.date collate "C" > old.date collate "C"
                when new.hours is distinct from old.hours then
                    old.hours is null or new.hours > old.hours
                when new.big_blind is distinct from old.big_blind then
                    old.big_blind is null or new.big_blind > old.big_blind
                when new.field_size is distinct from old.field_size then
                    old.field_size is null or new.field_size > old.field_size
                when new.game is distinct from old.game then
                    old.game is null or new.game collate "C" > old.game collate "C"
                when new.start_time is distinct from old.start_time then
                    old.start_time is null or new.start_time collate "C" > old.start_time collate "C"
                when new.expenses is distinct from old.expenses then
                    old.expenses is null or new.expenses > old.expenses
                when new.notes is distinct from old.notes then
                    old.notes is null or new.notes collate "C" > old.notes collate "C"
                when new.small_blind is distinct from old.small_blind then
                    old.small_blind is null or new.small_blind > old.small_blind
                when new.straddle is distinct from old.straddle then
                    old.straddle is null or new.straddle > old.straddle
                when new.finish_position is distinct from old.finish_position then
                    old.finish_position is null or new.finish_position > old.finish_position
                when new.entries is distinct from old.entries then
                    old.entries is null or new.entries > old.entries
                when new.addons is distinct from old.addons then
                    old.addons is null or new.addons > old.addons
                when new.bounties is distinct from old.bounties then
                    old.bounties is null or new.bounties > old.bounties
                when new.tags is distinct from old.tags then
                    old.tags is null or new.tags collate "C" > old.tags collate "C"
                when new.wallet is distinct from old.wallet then
                    old.wallet is null or new.wallet collate "C" > old.wallet collate "C"
                when new.currency is distinct from old.currency then
                    old.currency is null or new.currency collate "C" > old.currency collate "C"
            end;
            -- "x is null or y > x" is null when y is null: the stored value wins.
            if incoming_wins is not true then
                return null;
            end if;
        end if;
    end if;
    new.received_at := now();
    return new;
end;
$$;

-- The ledger entries' guard of the ledger's step with the amount received last.
create or replace function varnio.ledger_entries_guard()
returns trigger
language plpgsql
set search_path = ''
as $$
declare
    incoming_wins boolean;
begin
    if new.updated_at > now() + interval '24 hours' then
        raise exception 'updated_at % is more than 24 hours ahead of the server clock', new.updated_at
            using errcode = '23514';
    end if;
    if tg_op = 'UPDATE' then
        if new.updated_at < old.updated_at then
            return null;
        end if;
        if new.updated_at = old.updated_at then
            incoming_wins := case
                when new.deleted <> old.deleted then new.deleted
                when new.kind is distinct from old.kind then
                    old.kind is null or new.kind collate "C" > old.kind collate "C"
                when new.amount is distinct from old.amount then
                    old.amount is null or new.amount > old.amount
                when new.date is distinct from old.date then
                    old.date is null or new.date collate "C" > old.date collate "C"
                when new.wallet is distinct from old.wallet then
                    old.wallet is null or new.wallet collate "C" > old.wallet collate "C"
                when new.to_wallet is distinct from old.to_wallet then
                    old.to_wallet is null or new.to_wallet collate "C" > old.to_wallet collate "C"
                when new.note is distinct from old.note then
                    old.note is null or new.note collate "C" > old.note collate "C"
                when new.received_amount is distinct from old.received_amount then
                    old.received_amount is null or new.received_amount > old.received_amount
            end;
            if incoming_wins is not true then
                return null;
            end if;
        end if;
    end if;
    new.received_at := now();
    return new;
end;
$$;

-- The deletion functions, now erasing the rates with the rest.
create or replace function varnio.delete_my_data()
returns void
language plpgsql
security definer
set search_path = ''
as $$
declare
    caller uuid := auth.uid();
begin
    if caller is null then
        raise exception 'not signed in' using errcode = '42501';
    end if;
    delete from varnio.sessions where user_id = caller;
    delete from varnio.wallets where user_id = caller;
    delete from varnio.ledger_entries where user_id = caller;
    delete from varnio.rates where user_id = caller;
end;
$$;

create or replace function varnio.delete_my_account()
returns void
language plpgsql
security definer
set search_path = ''
as $$
declare
    caller uuid := auth.uid();
begin
    if caller is null then
        raise exception 'not signed in' using errcode = '42501';
    end if;
    delete from varnio.sessions where user_id = caller;
    delete from varnio.wallets where user_id = caller;
    delete from varnio.ledger_entries where user_id = caller;
    delete from varnio.rates where user_id = caller;
    delete from auth.users where id = caller;
end;
$$;
