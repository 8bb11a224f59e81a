-- Signed-in callers may delete deals outright (no tombstone).
grant delete on table varnio.deals to authenticated;
