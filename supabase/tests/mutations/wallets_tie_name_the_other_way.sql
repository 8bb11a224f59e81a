-- The wallets' tie order compares the names the other way.
create or replace function varnio.wallets_guard()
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
                    old.name is null or new.name collate "C" < old.name collate "C"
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
