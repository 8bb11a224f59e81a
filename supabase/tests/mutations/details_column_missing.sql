-- The notes column is missing.
alter table varnio.sessions drop column notes;
