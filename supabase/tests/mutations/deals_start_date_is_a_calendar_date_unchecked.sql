-- A deal's start date is not checked.
alter table varnio.deals drop constraint deals_start_date_is_a_calendar_date;
