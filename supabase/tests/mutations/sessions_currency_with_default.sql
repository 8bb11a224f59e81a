-- A session an earlier program creates gets a currency it never named.
alter table varnio.sessions alter column currency set default 'USD';
