-- Any finite expenses is stored, however large.
alter table varnio.sessions drop constraint sessions_expenses_within_1e12;
