-- A backed share is not checked.
alter table varnio.deals drop constraint deals_share_above_0_to_100_for_backing_only;
