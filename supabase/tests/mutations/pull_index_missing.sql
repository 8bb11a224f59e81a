-- The pull's index is replaced by one on the owner alone.
drop index varnio.sessions_pull_idx;
create index sessions_user_idx on varnio.sessions (user_id);
