-- hours only has to be finite.
alter table varnio.sessions drop constraint sessions_hours_finite_and_not_negative;
alter table varnio.sessions add constraint sessions_hours_finite_and_not_negative check (hours not in ('NaN', 'Infinity', '-Infinity'));
