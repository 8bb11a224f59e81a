-- Row level security switched off for the deal entries.
alter table varnio.deal_entries disable row level security;
