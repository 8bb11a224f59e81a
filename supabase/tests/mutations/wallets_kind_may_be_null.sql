-- A wallet without a kind is stored, as before the eighth step.
alter table varnio.wallets drop constraint wallets_kind_is_cash_online_or_other;
alter table varnio.wallets add constraint wallets_kind_is_cash_online_or_other
    check (kind in ('cash', 'online', 'other'));
