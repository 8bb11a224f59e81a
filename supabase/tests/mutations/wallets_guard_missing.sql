-- No guard on the wallets: any push overwrites, received_at is the client's.
drop trigger wallets_guard on varnio.wallets;
