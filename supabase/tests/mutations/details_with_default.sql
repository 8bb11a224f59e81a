-- A detail gets a default: rows pushed without it no longer stay null.
alter table varnio.sessions alter column game set default 'NLH';
