-- A transfer may go to the wallet it comes from.
alter table varnio.ledger_entries drop constraint ledger_entries_transfer_names_another_wallet;
alter table varnio.ledger_entries add constraint ledger_entries_transfer_names_another_wallet
    check (case when kind = 'transfer' then to_wallet is not null and to_wallet <> ''
                else to_wallet is null end);
