-- Varnio sync backend: staking (deals, their entries and a session's pieces).
--
--   varnio.deals         an agreement with one other person: `kind` 'sale'
--                        (pieces of chosen sessions sold at a markup),
--                        'backing' (a share of every session funded for a
--                        cut of the profit, with or without makeup) or
--                        'swap' (a percent of gross cash swapped). The terms
--                        are columns; a deal holds those of its kind and
--                        null in the others. Percents are numbers of percent.
--   varnio.deal_entries  money paid or received with that person, dated, in
--                        a wallet: 'payment_in', 'payment_out',
--                        'swap_received' (above 0) and 'settlement'
--                        (signed, 0 allowed); a row other than 0 names its
--                        wallet. `deal` is the deal's uuid, without a
--                        foreign key: an entry may arrive before its deal.
--   sessions.pieces      the pieces of a session sold or swapped, one text in
--                        the program's canonical form: "deal:s" or
--                        "deal:s:m" joined by ";", sorted by the deal's uuid
--                        (by bytes), numbers in their shortest decimal form;
--                        s above 0, the pieces adding up to at most 100, m
--                        at least 1 (absent: the deal's markup); at most 20
--                        pieces. Null: none. Nullable, no default.
--
-- A push of an earlier program names only the columns it knows, so its
-- upsert leaves a stored session's pieces as they are; rows stored before
-- this step hold null, which the new rule takes. A refused push is answered
-- with SQLSTATE 23514 naming the rule. The sessions' guard goes on with the
-- pieces last in its tie order; each new table's guard compares its fields in
-- table order. Both deletion functions erase the new tables too.

-- The one reading of a session's pieces on the server, for its CHECK: true
-- for null and for a text in the canonical form whose pieces keep the rules.
-- The sum allows the 1e-9 the program allows for adding up binary fractions.
create function varnio.pieces_are_canonical(pieces text)
returns boolean
language plpgsql
immutable
set search_path = ''
as $$
declare
    piece text;
    parts text[];
    previous text;
    total numeric := 0;
    count int := 0;
begin
    if pieces is null then
        return true;
    end if;
    if char_length(pieces) > 4000 then
        return false;
    end if;
    foreach piece in array string_to_array(pieces, ';') loop
        parts := regexp_match(piece,
            '^([0-9A-Za-z-]{1,64}):((?:0|[1-9][0-9]*)(?:[.][0-9]*[1-9])?)(?::((?:0|[1-9][0-9]*)(?:[.][0-9]*[1-9])?))?$');
        if parts is null then
            return false;
        end if;
        if previous is not null and not (parts[1] collate "C" > previous collate "C") then
            return false;
        end if;
        if parts[2]::numeric <= 0 or (parts[3] is not null and parts[3]::numeric < 1) then
            return false;
        end if;
        previous := parts[1];
        total := total + parts[2]::numeric;
        count := count + 1;
    end loop;
    return count between 1 and 20 and total <= 100.000000001;
end;
$$;

revoke all on function varnio.pieces_are_canonical(text) from public, anon;
grant execute on function varnio.pieces_are_canonical(text) to authenticated, service_role;

alter table varnio.sessions
    add column pieces text;

alter table varnio.sessions
    add constraint sessions_pieces_canonical_within_100_percent
        check (varnio.pieces_are_canonical(pieces));

create table varnio.deals (
    uuid          text        primary key,
    user_id       uuid        not null default auth.uid()
                              references auth.users (id) on delete cascade,
    updated_at    timestamptz not null default now(),
    deleted       boolean     not null default false,
    received_at   timestamptz not null default now(),
    name          text,
    kind          text,
    markup        double precision,
    share         double precision,
    cut           double precision,
    makeup        bigint,
    swap_percent  double precision,
    start_date    text,
    end_date      text,
    note          text,
    archived      bigint      not null default 0,
    constraint deals_name_is_1_to_60_trimmed_characters
        check (name is not null and char_length(name) between 1 and 60 and name !~ '^[ \t\n\r\f\v]' and name !~ '[ \t\n\r\f\v]$'),
    constraint deals_kind_is_sale_backing_or_swap
        check (kind is not null and kind in ('sale', 'backing', 'swap')),
    constraint deals_markup_at_least_1_for_a_sale_only
        check (case when kind = 'sale' then markup is not null and markup not in ('NaN', 'Infinity', '-Infinity') and markup >= 1
                    else markup is null end),
    constraint deals_share_above_0_to_100_for_backing_only
        check (case when kind = 'backing' then share is not null and share > 0 and share <= 100
                    else share is null end),
    constraint deals_cut_0_to_100_for_backing_only
        check (case when kind = 'backing' then cut is not null and cut >= 0 and cut <= 100
                    else cut is null end),
    constraint deals_makeup_0_or_1_for_backing_only
        check (case when kind = 'backing' then makeup is not null and makeup in (0, 1)
                    else makeup is null end),
    constraint deals_swap_percent_above_0_to_100_for_a_swap_only
        check (case when kind = 'swap' then swap_percent is not null and swap_percent > 0 and swap_percent <= 100
                    else swap_percent is null end),
    constraint deals_start_date_is_a_calendar_date
        check (case
            when start_date is null then true
            when start_date !~ '^[0-9]{4}-[0-9]{2}-[0-9]{2}$' then false
            when split_part(start_date, '-', 1)::int < 1 then false
            when split_part(start_date, '-', 2)::int not between 1 and 12 then false
            else split_part(start_date, '-', 3)::int between 1 and
                 extract(day from make_date(split_part(start_date, '-', 1)::int, split_part(start_date, '-', 2)::int, 1)
                                  + interval '1 month - 1 day')
        end),
    constraint deals_end_date_is_a_calendar_date
        check (case
            when end_date is null then true
            when end_date !~ '^[0-9]{4}-[0-9]{2}-[0-9]{2}$' then false
            when split_part(end_date, '-', 1)::int < 1 then false
            when split_part(end_date, '-', 2)::int not between 1 and 12 then false
            else split_part(end_date, '-', 3)::int between 1 and
                 extract(day from make_date(split_part(end_date, '-', 1)::int, split_part(end_date, '-', 2)::int, 1)
                                  + interval '1 month - 1 day')
        end),
    constraint deals_start_date_not_after_end_date
        check (start_date is null or end_date is null or start_date collate "C" <= end_date collate "C"),
    constraint deals_note_1_to_1000_trimmed_characters
        check (char_length(note) between 1 and 1000 and note !~ '^[ \t\n\r\f\v]' and note !~ '[ \t\n\r\f\v]$'),
    constraint deals_archived_is_0_or_1
        check (archived in (0, 1))
);

comment on table varnio.deals is
    'Varnio deals (staking, backing and swaps), one per uuid; each account sees only its own.';

create index deals_received_idx on varnio.deals (user_id, received_at, uuid);

revoke all on table varnio.deals from public, anon, authenticated, service_role;
grant select, insert, update on table varnio.deals to authenticated, service_role;

alter table varnio.deals enable row level security;

create policy deals_select_own on varnio.deals
    for select to authenticated using (user_id = (select auth.uid()));
create policy deals_insert_own on varnio.deals
    for insert to authenticated with check (user_id = (select auth.uid()));
create policy deals_update_own on varnio.deals
    for update to authenticated
    using (user_id = (select auth.uid())) with check (user_id = (select auth.uid()));

create table varnio.deal_entries (
    uuid         text        primary key,
    user_id      uuid        not null default auth.uid()
                             references auth.users (id) on delete cascade,
    updated_at   timestamptz not null default now(),
    deleted      boolean     not null default false,
    received_at  timestamptz not null default now(),
    deal         text,
    kind         text,
    date         text,
    amount       double precision,
    wallet       text,
    note         text,
    constraint deal_entries_deal_is_named
        check (deal is not null and char_length(deal) between 1 and 64 and deal !~ '^[ \t\n\r\f\v]' and deal !~ '[ \t\n\r\f\v]$'),
    constraint deal_entries_kind_is_known
        check (kind is not null and kind in ('payment_in', 'payment_out', 'settlement', 'swap_received')),
    constraint deal_entries_date_is_a_calendar_date
        check (case
            when date is null then false
            when date !~ '^[0-9]{4}-[0-9]{2}-[0-9]{2}$' then false
            when split_part(date, '-', 1)::int < 1 then false
            when split_part(date, '-', 2)::int not between 1 and 12 then false
            else split_part(date, '-', 3)::int between 1 and
                 extract(day from make_date(split_part(date, '-', 1)::int, split_part(date, '-', 2)::int, 1)
                                  + interval '1 month - 1 day')
        end),
    -- NaN counts as greater than every number in PostgreSQL, so the bound
    -- refuses it with the infinities.
    constraint deal_entries_amount_within_1e12
        check (amount is not null and amount >= -1e12 and amount <= 1e12),
    constraint deal_entries_amount_above_0_unless_a_settlement
        check (kind = 'settlement' or amount > 0),
    constraint deal_entries_wallet_is_a_trimmed_uuid
        check (char_length(wallet) between 1 and 64 and wallet !~ '^[ \t\n\r\f\v]' and wallet !~ '[ \t\n\r\f\v]$'),
    constraint deal_entries_money_names_a_wallet
        check (wallet is not null or amount = 0),
    constraint deal_entries_note_1_to_1000_trimmed_characters
        check (char_length(note) between 1 and 1000 and note !~ '^[ \t\n\r\f\v]' and note !~ '[ \t\n\r\f\v]$')
);

comment on table varnio.deal_entries is
    'Varnio deal entries (money paid or received on a deal), one per uuid; each account sees only its own.';

create index deal_entries_received_idx on varnio.deal_entries (user_id, received_at, uuid);

revoke all on table varnio.deal_entries from public, anon, authenticated, service_role;
grant select, insert, update on table varnio.deal_entries to authenticated, service_role;

alter table varnio.deal_entries enable row level security;

create policy deal_entries_select_own on varnio.deal_entries
    for select to authenticated using (user_id = (select auth.uid()));
create policy deal_entries_insert_own on varnio.deal_entries
    for insert to authenticated with check (user_id = (select auth.uid()));
create policy deal_entries_update_own on varnio.deal_entries
    for update to authenticated
    using (user_id = (select auth.uid())) with check (user_id = (select auth.uid()));

-- The guards of the new tables, comparing their fields in table order.
create function varnio.deals_guard()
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
                when new.markup is distinct from old.markup then
                    old.markup is null or new.markup > old.markup
                when new.share is distinct from old.share then
                    old.share is null or new.share > old.share
                when new.cut is distinct from old.cut then
                    old.cut is null or new.cut > old.cut
                when new.makeup is distinct from old.makeup then
                    old.makeup is null or new.makeup > old.makeup
                when new.swap_percent is distinct from old.swap_percent then
                    old.swap_percent is null or new.swap_percent > old.swap_percent
                when new.start_date is distinct from old.start_date then
                    old.start_date is null or new.start_date collate "C" > old.start_date collate "C"
                when new.end_date is distinct from old.end_date then
                    old.end_date is null or new.end_date collate "C" > old.end_date collate "C"
                when new.note is distinct from old.note then
                    old.note is null or new.note collate "C" > old.note collate "C"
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

create trigger deals_guard
    before insert or update on varnio.deals
    for each row execute function varnio.deals_guard();

revoke all on function varnio.deals_guard() from public, anon, authenticated, service_role;

create function varnio.deal_entries_guard()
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
                when new.deal is distinct from old.deal then
                    old.deal is null or new.deal collate "C" > old.deal collate "C"
                when new.kind is distinct from old.kind then
                    old.kind is null or new.kind collate "C" > old.kind collate "C"
                when new.date is distinct from old.date then
                    old.date is null or new.date collate "C" > old.date collate "C"
                when new.amount is distinct from old.amount then
                    old.amount is null or new.amount > old.amount
                when new.wallet is distinct from old.wallet then
                    old.wallet is null or new.wallet collate "C" > old.wallet collate "C"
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

create trigger deal_entries_guard
    before insert or update on varnio.deal_entries
    for each row execute function varnio.deal_entries_guard();

revoke all on function varnio.deal_entries_guard() from public, anon, authenticated, service_role;

-- The sessions' guard of the logged step with the pieces last in the tie order.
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
        -- Set once: what a stored row says of when and how its record was
        -- logged stays, whatever a later version sends.
        new.logged_at := coalesce(old.logged_at, new.logged_at);
        new.logged_how := coalesce(old.logged_how, new.logged_how);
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
                when new.logged_at is distinct from old.logged_at then
                    old.logged_at is null or new.logged_at collate "C" > old.logged_at collate "C"
                when new.logged_how is distinct from old.logged_how then
                    old.logged_how is null or new.logged_how collate "C" > old.logged_how collate "C"
                when new.pieces is distinct from old.pieces then
                    old.pieces is null or new.pieces collate "C" > old.pieces collate "C"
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

-- The deletion functions, now erasing the deals and their entries with the rest.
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
    delete from varnio.deals where user_id = caller;
    delete from varnio.deal_entries where user_id = caller;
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
    delete from varnio.deals where user_id = caller;
    delete from varnio.deal_entries where user_id = caller;
    delete from auth.users where id = caller;
end;
$$;
