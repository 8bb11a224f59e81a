-- Any finite bounties is stored, however large.
alter table varnio.sessions drop constraint sessions_bounties_within_1e12;
