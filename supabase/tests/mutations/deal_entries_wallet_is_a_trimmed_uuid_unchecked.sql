-- An entry's wallet takes any text.
alter table varnio.deal_entries drop constraint deal_entries_wallet_is_a_trimmed_uuid;
