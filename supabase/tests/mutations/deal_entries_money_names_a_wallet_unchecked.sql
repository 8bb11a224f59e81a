-- Money may move without a wallet.
alter table varnio.deal_entries drop constraint deal_entries_money_names_a_wallet;
