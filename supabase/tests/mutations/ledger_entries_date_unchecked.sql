-- Any entry date.
alter table varnio.ledger_entries drop constraint ledger_entries_date_is_a_calendar_date;
