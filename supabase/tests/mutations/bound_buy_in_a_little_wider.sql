-- The bound lets a little more through than the program reads.
alter table varnio.sessions drop constraint sessions_buy_in_within_1e12;
alter table varnio.sessions add constraint sessions_buy_in_within_1e12 check (buy_in between -1.001e12 and 1.001e12);
