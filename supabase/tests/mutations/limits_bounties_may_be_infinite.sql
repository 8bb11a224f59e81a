-- The bounties' rule forgets the infinity.
alter table varnio.sessions drop constraint sessions_bounties_finite_0_to_cash_out;
alter table varnio.sessions add constraint sessions_bounties_finite_0_to_cash_out
    check (bounties <> 'NaN' and bounties >= 0 and bounties <= cash_out);
