-- Negative add-ons are stored.
alter table varnio.sessions drop constraint sessions_addons_not_negative;
