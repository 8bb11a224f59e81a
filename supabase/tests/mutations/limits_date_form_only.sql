-- The date's form is checked but not whether the day exists (2024-02-30 is stored).
alter table varnio.sessions drop constraint sessions_date_is_a_calendar_date;
alter table varnio.sessions add constraint sessions_date_is_a_calendar_date
    check (date ~ '^[0-9]{4}-(0?[1-9]|1[0-2])-( [1-9]|0?[1-9]|[12][0-9]|3[01])$' and date !~ '^0000');
