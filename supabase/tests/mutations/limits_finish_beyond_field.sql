-- A finish only has to be 1 or more, whatever the field size.
alter table varnio.sessions drop constraint sessions_finish_position_1_to_field_size;
alter table varnio.sessions add constraint sessions_finish_position_1_to_field_size check (finish_position >= 1);
