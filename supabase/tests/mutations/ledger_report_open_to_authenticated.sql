-- Signed-in callers may list every account's entries out of range.
grant execute on function varnio.ledger_entries_out_of_range() to authenticated;
