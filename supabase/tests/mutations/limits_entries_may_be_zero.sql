-- Entries of 0 are taken.
alter table varnio.sessions drop constraint sessions_entries_at_least_1;
alter table varnio.sessions add constraint sessions_entries_at_least_1 check (entries >= 0);
