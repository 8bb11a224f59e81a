-- An entry's date is not checked.
alter table varnio.deal_entries drop constraint deal_entries_date_is_a_calendar_date;
