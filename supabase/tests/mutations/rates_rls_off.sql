-- Row level security switched off for the rates.
alter table varnio.rates disable row level security;
