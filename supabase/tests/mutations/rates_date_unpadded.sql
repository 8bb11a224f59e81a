-- The rates' date takes the sessions' looser form, whose texts do not sort as dates.
alter table varnio.rates drop constraint rates_date_is_a_calendar_date;
alter table varnio.rates add constraint rates_date_is_a_calendar_date
    check (date ~ '^[0-9]{4}-[0-9]{1,2}-[0-9]{1,2}$');
