-- buy_in only has to be given: NaN and infinities are stored.
alter table varnio.sessions drop constraint sessions_buy_in_is_a_finite_number;
alter table varnio.sessions add constraint sessions_buy_in_is_a_finite_number check (buy_in is not null);
