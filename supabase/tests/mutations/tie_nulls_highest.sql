-- On equal stamps a null outranks every value.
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
            incoming_wins := case
                when new.deleted <> old.deleted then new.deleted
                when new.type is distinct from old.type then
                    new.type is null or old.type is not null and new.type collate "C" > old.type collate "C"
                when new.buy_in is distinct from old.buy_in then
                    new.buy_in is null or old.buy_in is not null and new.buy_in > old.buy_in
                when new.cash_out is distinct from old.cash_out then
                    new.cash_out is null or old.cash_out is not null and new.cash_out > old.cash_out
                when new.location is distinct from old.location then
                    new.location is null or old.location is not null and new.location collate "C" > old.location collate "C"
                when new.date is distinct from old.date then
                    new.date is null or old.date is not null and new.date collate "C" > old.date collate "C"
                when new.hours is distinct from old.hours then
                    new.hours is null or old.hours is not null and new.hours > old.hours
                when new.big_blind is distinct from old.big_blind then
                    new.big_blind is null or old.big_blind is not null and new.big_blind > old.big_blind
                when new.field_size is distinct from old.field_size then
                    new.field_size is null or old.field_size is not null and new.field_size > old.field_size
                when new.game is distinct from old.game then
                    new.game is null or old.game is not null and new.game collate "C" > old.game collate "C"
                when new.start_time is distinct from old.start_time then
                    new.start_time is null or old.start_time is not null and new.start_time collate "C" > old.start_time collate "C"
                when new.expenses is distinct from old.expenses then
                    new.expenses is null or old.expenses is not null and new.expenses > old.expenses
                when new.notes is distinct from old.notes then
                    new.notes is null or old.notes is not null and new.notes collate "C" > old.notes collate "C"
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
