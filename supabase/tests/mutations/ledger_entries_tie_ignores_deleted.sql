-- The entries' tie order forgets that a tombstone beats a live version.
create or replace function varnio.ledger_entries_guard()
returns trigger language plpgsql set search_path = '' as $$
declare
    incoming_wins boolean;
begin
    if new.updated_at > now() + interval '24 hours' then
        raise exception 'too far ahead' using errcode = '23514';
    end if;
    if tg_op = 'UPDATE' then
        if new.updated_at < old.updated_at then
            return null;
        end if;
        if new.updated_at = old.updated_at then
            incoming_wins := case
                when new.amount is distinct from old.amount then old.amount is null or new.amount > old.amount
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
