-- Any wallet kind.
alter table varnio.wallets drop constraint wallets_kind_is_cash_online_or_other;
