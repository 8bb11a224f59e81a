-- Bounties only have to be finite and not negative.
alter table varnio.sessions drop constraint sessions_bounties_finite_0_to_cash_out;
alter table varnio.sessions add constraint sessions_bounties_finite_0_to_cash_out
    check (bounties not in ('NaN', 'Infinity') and bounties >= 0);
