-- Any archived number.
alter table varnio.wallets drop constraint wallets_archived_is_0_or_1;
