-- An entry's amount is unbounded.
alter table varnio.deal_entries drop constraint deal_entries_amount_within_1e12;
