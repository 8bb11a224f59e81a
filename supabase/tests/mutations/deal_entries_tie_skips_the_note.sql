-- The deal entries' tie order stops before the note.
create or replace function varnio.deal_entries_guard()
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
