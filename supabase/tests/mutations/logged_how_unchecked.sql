-- Any text is stored as the way a session was logged.
alter table varnio.sessions drop constraint sessions_logged_how_entered_timer_or_imported;
