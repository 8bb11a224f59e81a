-- The server's tables and guards against the program's descriptions of the
-- synced tables (data/synced_tables.sql, which the build makes from them and
-- run.sh lays beside the suite): each table's columns beside the bookkeeping are the synced fields
-- in order, each table's newest guard compares those fields in that order
-- for equal stamps, and both deletion functions erase every synced table.
begin;
\ir data/synced_tables.sql

create temp table synced_tables on commit drop as
    select server_table, array_agg(field order by position) as fields
      from synced_fields group by server_table;

select plan((select count(*)::int * 2 from synced_tables) + 2);

-- The columns of varnio.<table> in table order, without the bookkeeping
-- every synced table has.
create function pg_temp.field_columns(table_name text)
returns text[]
language sql
as $$
    select array_agg(a.attname::text order by a.attnum)
      from pg_attribute a
     where a.attrelid = to_regclass('varnio.' || table_name)
       and a.attnum > 0 and not a.attisdropped
       and a.attname not in ('uuid', 'user_id', 'updated_at', 'deleted', 'received_at')
$$;

-- The fields the guard function varnio.<table>_guard() compares, in the
-- order its CASE names them ("when new.x is distinct from old.x"). The
-- catalogue holds only the function's newest definition.
create function pg_temp.guard_order(table_name text)
returns text[]
language sql
as $$
    select array_agg(m.match[1] order by m.n)
      from pg_proc p
      join pg_namespace s on s.oid = p.pronamespace,
           regexp_matches(p.prosrc, 'when new\.(\w+) is distinct from old\.\1\M', 'g') with ordinality as m(match, n)
     where s.nspname = 'varnio' and p.proname = table_name || '_guard'
$$;

-- The tables a function deletes the caller's rows from, sorted.
create function pg_temp.tables_erased_by(function_name text)
returns text[]
language sql
as $$
    select array_agg(distinct m.match[1] order by m.match[1])
      from pg_proc p
      join pg_namespace s on s.oid = p.pronamespace,
           regexp_matches(p.prosrc, 'delete from varnio\.(\w+) where user_id = caller', 'g') as m(match)
     where s.nspname = 'varnio' and p.proname = function_name
$$;

select is(pg_temp.field_columns(server_table), fields,
          'varnio.' || server_table || ' has the synced fields as its columns, in order')
  from synced_tables order by server_table;

select is(pg_temp.guard_order(server_table), fields,
          server_table || '_guard compares the synced fields in the tie order')
  from synced_tables order by server_table;

select is(pg_temp.tables_erased_by(f), (select array_agg(server_table order by server_table) from synced_tables),
          f || ' erases the caller''s rows of every synced table')
  from unnest(array['delete_my_data', 'delete_my_account']) as f order by f;

select * from finish();
rollback;
