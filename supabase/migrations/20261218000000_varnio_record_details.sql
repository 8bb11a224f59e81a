-- Varnio sync backend, third step: the details of a session record beside
-- its amounts travel too.
--
--   game        text              the game played ("NLH", "PLO", ...)
--   start_time  text              "HH:MM", the local time the session began
--   expenses    double precision  what the session cost beside the table
--   notes       text              a note about it, as written
--
-- All four are nullable without a default and hold what a device sends, as
-- the first eight fields do. Programs of earlier versions keep working: their
-- pull names its columns and never selects these, and their push names only
-- the columns it sends, so its upsert (INSERT ... ON CONFLICT (uuid) DO UPDATE
-- SET <the columns sent>) leaves these as they are. The current program's
-- pull selects them, so against a server without this step it fails with
-- "column sessions.game does not exist", which it words as a request for this
-- migration.

alter table varnio.sessions
    add column game       text,
    add column start_time text,
    add column expenses   double precision,
    add column notes      text;

comment on column varnio.sessions.game is 'The game played, as the device wrote it; null when not given.';
comment on column varnio.sessions.start_time is 'Local time of day the session began, "HH:MM"; null when not given.';
comment on column varnio.sessions.expenses is 'Costs beside the table (tips, food, travel), not part of the profit.';
comment on column varnio.sessions.notes is 'A note about the session, line breaks included; null when not given.';
