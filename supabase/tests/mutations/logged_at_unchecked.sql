-- Any text is stored as the instant a session was logged.
alter table varnio.sessions drop constraint sessions_logged_at_utc_instant;
