-- No guard on the ledger entries.
drop trigger ledger_entries_guard on varnio.ledger_entries;
