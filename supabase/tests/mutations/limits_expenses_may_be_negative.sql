-- expenses only have to be finite.
alter table varnio.sessions drop constraint sessions_expenses_finite_and_not_negative;
alter table varnio.sessions add constraint sessions_expenses_finite_and_not_negative check (expenses not in ('NaN', 'Infinity', '-Infinity'));
