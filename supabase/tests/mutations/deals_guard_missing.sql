-- No guard on the deals: any push overwrites, received_at is the client's.
drop trigger deals_guard on varnio.deals;
