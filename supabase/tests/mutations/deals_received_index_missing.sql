-- The deals' pull has no index.
drop index varnio.deals_received_idx;
