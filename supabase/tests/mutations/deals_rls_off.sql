-- Row level security switched off for the deals.
alter table varnio.deals disable row level security;
