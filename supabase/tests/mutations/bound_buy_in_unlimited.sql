-- Any finite buy_in is stored, however large.
alter table varnio.sessions drop constraint sessions_buy_in_within_1e12;
