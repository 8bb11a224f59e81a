-- Any start time text is stored.
alter table varnio.sessions drop constraint sessions_start_time_is_hh_mm;
