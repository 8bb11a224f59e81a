-- Row level security switched off for the ledger entries.
alter table varnio.ledger_entries disable row level security;
