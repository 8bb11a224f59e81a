-- delete_my_data as it was before the deals.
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
end;
$$;
