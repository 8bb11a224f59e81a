-- An entry need not name its deal.
alter table varnio.deal_entries drop constraint deal_entries_deal_is_named;
