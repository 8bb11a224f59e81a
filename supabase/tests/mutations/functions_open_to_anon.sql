-- anon may reach the schema and call the deletion functions.
grant usage on schema varnio to anon;
grant execute on function varnio.delete_my_data(), varnio.delete_my_account() to anon;
