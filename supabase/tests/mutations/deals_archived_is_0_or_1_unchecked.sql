-- A deal's archived flag takes any number.
alter table varnio.deals drop constraint deals_archived_is_0_or_1;
