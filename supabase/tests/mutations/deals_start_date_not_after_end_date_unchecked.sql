-- A deal may end before it starts.
alter table varnio.deals drop constraint deals_start_date_not_after_end_date;
