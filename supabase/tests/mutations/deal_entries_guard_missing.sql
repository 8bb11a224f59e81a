-- No guard on the deal entries.
drop trigger deal_entries_guard on varnio.deal_entries;
