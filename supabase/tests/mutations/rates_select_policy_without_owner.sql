-- The rates' read policy loses its user_id check.
drop policy rates_select_own on varnio.rates;
create policy rates_select_own on varnio.rates for select to authenticated using (true);
