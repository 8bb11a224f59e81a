-- No guard on the rates: any push overwrites, received_at is the client's.
drop trigger rates_guard on varnio.rates;
