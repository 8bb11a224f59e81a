-- A deal's kind takes any text.
alter table varnio.deals drop constraint deals_kind_is_sale_backing_or_swap;
