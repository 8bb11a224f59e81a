-- Any finite cash_out is stored, however large.
alter table varnio.sessions drop constraint sessions_cash_out_within_1e12;
