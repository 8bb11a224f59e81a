-- Signed-in callers' statements have no time-out in this database.
do $$
begin
    execute format('alter role authenticated in database %I set statement_timeout = 0', current_database());
end;
$$;
