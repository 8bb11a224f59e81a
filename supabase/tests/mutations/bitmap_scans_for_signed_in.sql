-- Signed-in callers' requests may use bitmap scans in this database.
do $$
begin
    execute format('alter role authenticated in database %I set enable_bitmapscan = on', current_database());
end;
$$;
