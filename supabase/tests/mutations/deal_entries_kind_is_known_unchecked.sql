-- An entry's kind takes any text.
alter table varnio.deal_entries drop constraint deal_entries_kind_is_known;
