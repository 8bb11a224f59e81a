-- A payment may be 0 or below.
alter table varnio.deal_entries drop constraint deal_entries_amount_above_0_unless_a_settlement;
