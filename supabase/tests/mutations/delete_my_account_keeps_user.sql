-- delete_my_account erases the rows but leaves the account.
create or replace function varnio.delete_my_account()
returns void language plpgsql security definer set search_path = '' as $$
begin
    if auth.uid() is null then
        raise exception 'not signed in' using errcode = '42501';
    end if;
    delete from varnio.sessions where user_id = auth.uid();
end;
$$;
