-- A deal's markup is not checked.
alter table varnio.deals drop constraint deals_markup_at_least_1_for_a_sale_only;
