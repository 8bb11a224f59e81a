-- delete_my_data forgets whose rows it erases.
create or replace function varnio.delete_my_data()
returns void language plpgsql security definer set search_path = '' as $$
begin
    if auth.uid() is null then
        raise exception 'not signed in' using errcode = '42501';
    end if;
    delete from varnio.sessions;
end;
$$;
