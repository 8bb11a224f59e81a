-- Signed-in callers may call the report of rows out of range.
grant execute on function varnio.sessions_out_of_range() to authenticated;
