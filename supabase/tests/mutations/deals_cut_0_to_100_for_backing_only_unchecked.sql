-- A player's cut is not checked.
alter table varnio.deals drop constraint deals_cut_0_to_100_for_backing_only;
