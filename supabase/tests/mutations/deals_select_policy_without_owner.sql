-- Every signed-in caller reads every deal.
drop policy deals_select_own on varnio.deals;
create policy deals_select_own on varnio.deals for select to authenticated using (true);
