-- Row level security switched off.
alter table varnio.sessions disable row level security;
