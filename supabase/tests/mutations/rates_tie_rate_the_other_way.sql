-- The rates' tie order compares the rates the other way.
create or replace function varnio.rates_guard()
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
                    old.rate is null or new.rate < old.rate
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
