-- The sessions' tie order stops before the pieces.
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
