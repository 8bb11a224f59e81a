-- An entry in no wallet.
alter table varnio.ledger_entries drop constraint ledger_entries_wallet_is_named;
