-- A new column gets a default: rows pushed without it no longer stay null.
alter table varnio.sessions alter column entries set default 1;
