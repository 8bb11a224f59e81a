-- The wallets' guard keeps the stored row on every equal stamp.
create or replace function varnio.wallets_guard()
returns trigger language plpgsql set search_path = '' as $$
begin
    if new.updated_at > now() + interval '24 hours' then
        raise exception 'too far ahead' using errcode = '23514';
    end if;
    if tg_op = 'UPDATE' and new.updated_at <= old.updated_at then
        return null;
    end if;
    new.received_at := now();
    return new;
end;
$$;
