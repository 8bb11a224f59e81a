-- A signed-in caller's statements are cut at 8 seconds: the data API applies
-- the role's settings to each request, so a push's transaction ends well
-- inside the 60 seconds by which the program's pull rewinds its watermark.
begin;
select plan(1);

-- What a session of "authenticated" starts with in this database: the role's
-- setting for this database when there is one, otherwise its own.
select is(
    (select s
       from pg_db_role_setting r, unnest(r.setconfig) as s
      where r.setrole = 'authenticated'::regrole
        and r.setdatabase in (0, (select oid from pg_database where datname = current_database()))
        and s like 'statement_timeout=%'
      order by r.setdatabase desc
      limit 1),
    'statement_timeout=8s',
    'statements of role authenticated time out after 8 seconds');

select * from finish();
rollback;
