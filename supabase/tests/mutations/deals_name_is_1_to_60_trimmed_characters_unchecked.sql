-- A deal's name takes any text.
alter table varnio.deals drop constraint deals_name_is_1_to_60_trimmed_characters;
