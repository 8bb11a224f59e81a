-- A deal's end date is not checked.
alter table varnio.deals drop constraint deals_end_date_is_a_calendar_date;
