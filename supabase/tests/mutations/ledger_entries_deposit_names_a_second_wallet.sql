-- Only a transfer's destination is checked: a deposit may name a second wallet.
alter table varnio.ledger_entries drop constraint ledger_entries_transfer_names_another_wallet;
alter table varnio.ledger_entries add constraint ledger_entries_transfer_names_another_wallet
    check (kind <> 'transfer' or (to_wallet is not null and to_wallet <> '' and to_wallet <> wallet));
