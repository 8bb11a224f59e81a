-- The rates' pull has no index in its order.
drop index varnio.rates_received_idx;
