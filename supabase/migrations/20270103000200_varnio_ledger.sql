-- Varnio sync backend: the bankroll ledger. Two tables beside the sessions,
-- each synced exactly as the sessions are:
--
--   varnio.wallets         where a player keeps poker money: name, kind
--                          (cash / online / other), an optional currency
--                          label, archived (0 or 1)
--   varnio.ledger_entries  money moved into, out of or between wallets: kind
--                          (deposit / withdrawal / transfer / bonus /
--                          adjustment), amount, date, wallet (a wallet's
--                          uuid), to_wallet (a transfer's destination), note
--
-- Each has what the sessions have: uuid as the key, user_id with row level
-- security (an account sees and writes only its own rows, nobody deletes),
-- updated_at and deleted for last-write-wins and tombstones, received_at set
-- by the guard, an index for the keyset pull by (user_id, received_at, uuid),
-- value limits as CHECK constraints (SQLSTATE 23514, named after the rule),
-- and a guard that keeps the stored row unless the incoming one is newer or,
-- for equal stamps, wins the tie order: a tombstone beats a live version,
-- then the fields in table order decide (null lowest, texts by their UTF-8
-- bytes, numbers numerically, the greater wins), equal contents change
-- nothing. A stamp more than 24 hours ahead of the server's clock is refused.
-- A wallet is referred to by its uuid as text, with no foreign key: the
-- devices push the two tables one after the other, and an entry may arrive
-- before its wallet.
--
-- The two deletion functions erase the ledger too. Programs of earlier
-- versions never touch the new tables and keep working as they did.

create table varnio.wallets (
    uuid         text        primary key,
    user_id      uuid        not null default auth.uid()
                             references auth.users (id) on delete cascade,
    updated_at   timestamptz not null default now(),
    deleted      boolean     not null default false,
    received_at  timestamptz not null default now(),
    name         text,
    kind         text,
    currency     text,
    archived     bigint      not null default 0,
    constraint wallets_name_is_1_to_60_characters
        check (name is not null and char_length(name) between 1 and 60),
    constraint wallets_kind_is_cash_online_or_other
        check (kind in ('cash', 'online', 'other')),
    constraint wallets_currency_at_most_10_characters
        check (char_length(currency) <= 10),
    constraint wallets_archived_is_0_or_1
        check (archived in (0, 1))
);

create table varnio.ledger_entries (
    uuid         text        primary key,
    user_id      uuid        not null default auth.uid()
                             references auth.users (id) on delete cascade,
    updated_at   timestamptz not null default now(),
    deleted      boolean     not null default false,
    received_at  timestamptz not null default now(),
    kind         text,
    amount       double precision,
    date         text,
    wallet       text,
    to_wallet    text,
    note         text,
    constraint ledger_entries_kind_is_known
        check (kind in ('deposit', 'withdrawal', 'transfer', 'bonus', 'adjustment')),
    -- NaN counts as greater than every number in PostgreSQL: excluded first.
    constraint ledger_entries_amount_fits_the_kind
        check (amount is not null and amount not in ('NaN', 'Infinity', '-Infinity')
               and case when kind = 'adjustment' then amount <> 0 else amount > 0 end),
    -- The program's date form, as the sessions' rule has it.
    constraint ledger_entries_date_is_a_calendar_date
        check (case
            when date is null then false
            when date !~ '^[0-9]{4}-[0-9]{1,2}-( [0-9]|[0-9]{1,2})$' then false
            when split_part(date, '-', 1)::int < 1 then false
            when split_part(date, '-', 2)::int not between 1 and 12 then false
            else btrim(split_part(date, '-', 3))::int between 1 and
                 extract(day from make_date(split_part(date, '-', 1)::int, split_part(date, '-', 2)::int, 1)
                                  + interval '1 month - 1 day')
        end),
    constraint ledger_entries_wallet_is_named
        check (wallet is not null and wallet <> ''),
    -- A transfer names a second wallet, and only a transfer does.
    constraint ledger_entries_transfer_names_another_wallet
        check (case when kind = 'transfer' then to_wallet is not null and to_wallet <> '' and to_wallet <> wallet
                    else to_wallet is null end),
    constraint ledger_entries_note_at_most_1000_characters
        check (char_length(note) <= 1000),
    constraint ledger_entries_adjustment_has_a_note
        check (kind <> 'adjustment' or note is not null)
);

comment on table varnio.wallets is
    'Varnio wallets, one per uuid; each account sees only its own.';
comment on table varnio.ledger_entries is
    'Varnio ledger entries, one per uuid; each account sees only its own.';

create index wallets_received_idx on varnio.wallets (user_id, received_at, uuid);
create index ledger_entries_received_idx on varnio.ledger_entries (user_id, received_at, uuid);

revoke all on table varnio.wallets, varnio.ledger_entries from public, anon, authenticated, service_role;
grant select, insert, update on table varnio.wallets, varnio.ledger_entries to authenticated, service_role;

alter table varnio.wallets enable row level security;
alter table varnio.ledger_entries enable row level security;

create policy wallets_select_own on varnio.wallets
    for select to authenticated using (user_id = (select auth.uid()));
create policy wallets_insert_own on varnio.wallets
    for insert to authenticated with check (user_id = (select auth.uid()));
create policy wallets_update_own on varnio.wallets
    for update to authenticated
    using (user_id = (select auth.uid())) with check (user_id = (select auth.uid()));

create policy ledger_entries_select_own on varnio.ledger_entries
    for select to authenticated using (user_id = (select auth.uid()));
create policy ledger_entries_insert_own on varnio.ledger_entries
    for insert to authenticated with check (user_id = (select auth.uid()));
create policy ledger_entries_update_own on varnio.ledger_entries
    for update to authenticated
    using (user_id = (select auth.uid())) with check (user_id = (select auth.uid()));

create function varnio.wallets_guard()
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
                when new.name is distinct from old.name then
                    old.name is null or new.name collate "C" > old.name collate "C"
                when new.kind is distinct from old.kind then
                    old.kind is null or new.kind collate "C" > old.kind collate "C"
                when new.currency is distinct from old.currency then
                    old.currency is null or new.currency collate "C" > old.currency collate "C"
                when new.archived is distinct from old.archived then
                    old.archived is null or new.archived > old.archived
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

create function varnio.ledger_entries_guard()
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

create trigger wallets_guard
    before insert or update on varnio.wallets
    for each row execute function varnio.wallets_guard();
create trigger ledger_entries_guard
    before insert or update on varnio.ledger_entries
    for each row execute function varnio.ledger_entries_guard();

revoke all on function varnio.wallets_guard() from public, anon, authenticated, service_role;
revoke all on function varnio.ledger_entries_guard() from public, anon, authenticated, service_role;

-- The deletion functions, now erasing the ledger with the sessions.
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
    delete from auth.users where id = caller;
end;
$$;
