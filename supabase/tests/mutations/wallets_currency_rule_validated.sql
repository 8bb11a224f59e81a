-- The label rule reads every stored row again (a project holding a row an
-- owner wrote by hand would not take the migration).
alter table varnio.wallets validate constraint wallets_currency_is_a_trimmed_label;
