-- Any date text is stored.
alter table varnio.sessions drop constraint sessions_date_is_a_calendar_date;
