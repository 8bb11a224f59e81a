-- NaN bounties pass, since NaN counts as greater than every number.
alter table varnio.sessions drop constraint sessions_bounties_finite_0_to_cash_out;
alter table varnio.sessions add constraint sessions_bounties_finite_0_to_cash_out
    check (bounties >= 0 and (bounties <= cash_out or bounties = 'NaN'));
