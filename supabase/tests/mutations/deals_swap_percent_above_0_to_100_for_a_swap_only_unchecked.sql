-- A swap percent is not checked.
alter table varnio.deals drop constraint deals_swap_percent_above_0_to_100_for_a_swap_only;
