-- Signed-in callers may delete rates instead of leaving tombstones.
grant delete on table varnio.rates to authenticated;
