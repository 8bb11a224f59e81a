-- A deal's makeup flag is not checked.
alter table varnio.deals drop constraint deals_makeup_0_or_1_for_backing_only;
