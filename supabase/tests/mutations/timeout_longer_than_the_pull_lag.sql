-- Signed-in callers' statements may run for two minutes in this database.
do $$
begin
    execute format('alter role authenticated in database %I set statement_timeout = %L', current_database(), '2min');
end;
$$;
