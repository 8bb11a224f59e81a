-- The deals' tie order takes the lower name.
create or replace function varnio.deals_guard()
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
