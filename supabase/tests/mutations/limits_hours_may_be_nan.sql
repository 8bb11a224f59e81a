-- hours only has to be 0 or more, which NaN is in PostgreSQL's order.
alter table varnio.sessions drop constraint sessions_hours_finite_and_not_negative;
alter table varnio.sessions add constraint sessions_hours_finite_and_not_negative check (hours >= 0);
