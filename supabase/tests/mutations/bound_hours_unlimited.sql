-- Any finite number of hours is stored, however large.
alter table varnio.sessions drop constraint sessions_hours_within_1e12;
