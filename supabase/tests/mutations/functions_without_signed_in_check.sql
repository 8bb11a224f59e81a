-- The functions run for a token without an account, and anon may call them.
grant usage on schema varnio to anon;
grant execute on function varnio.delete_my_data(), varnio.delete_my_account() to anon;
