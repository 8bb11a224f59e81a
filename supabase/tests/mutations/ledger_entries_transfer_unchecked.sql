-- A transfer to nowhere, a deposit into two wallets.
alter table varnio.ledger_entries drop constraint ledger_entries_transfer_names_another_wallet;
