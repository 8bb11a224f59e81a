// ---------- locations ----------
// The table shows the locations of the sessions in the filter (`located`,
// from get_location_figures); the location choice offers every location.
function renderLocations(located) {
  const s = state.stats || {};
  const stats = located && Array.isArray(located.location_stats) ? located.location_stats : [];
  $('loc-caption').textContent = filterActive() ? 'in these filters' : 'all sessions';
  const body = $('loc-body');
  body.replaceChildren();
  for (const loc of stats) {
    const profit = el('td', {cls: 'r num', text: signed(loc.profit)});
    tone(profit, loc.profit);
    if (isNum(loc.profit) && Math.abs(loc.profit) >= 1e4) { profit.dataset.full = signed(loc.profit); profit.dataset.short = signedCompact(loc.profit); }
    const row = el('tr', {attrs: {tabindex: '0', title: 'Show only ' + loc.name}}, [
      el('td', {cls: 'name', text: loc.name, title: loc.name}),
      el('td', {cls: 'r num', text: countText(loc.count)}),
      el('td', {cls: 'r num', text: countText(loc.wins)}),
      profit,
    ]);
    const pick = () => setLocationFilter(state.filter.location === loc.name ? '' : loc.name);
    row.addEventListener('click', pick);
    row.addEventListener('keydown', (e) => { if (e.key === 'Enter' || e.key === ' ') { e.preventDefault(); pick(); } });
    body.append(row);
  }
  show($('loc-empty'), stats.length === 0);
  $('loc-empty').textContent = emptyReason() === 'none' ? 'Locations appear once your sessions name one.' : 'No session in these filters names a location.';
  fitLocationProfits();
  state.locations = Array.isArray(s.locations) ? s.locations : [];
  const select = $('location-filter');
  const chosen = state.filter.location;
  select.replaceChildren(el('option', {text: 'All locations', attrs: {value: ''}}));
  for (const name of state.locations) {
    const option = el('option', {text: name, title: name});
    option.value = name;
    select.append(option);
  }
  if (chosen && !state.locations.includes(chosen)) {
    const option = el('option', {text: chosen, title: chosen});
    option.value = chosen;
    select.append(option);
  }
  select.value = chosen;
  select.title = chosen || 'All locations';
  const list = $('location-list');
  list.replaceChildren(...state.locations.map((name) => { const o = el('option'); o.value = name; return o; }));
}

// The figures take the room they need and the name the rest; when that
// leaves the names too little, the profits shorten (k/M, the whole on hover).
const LOCATION_NAME_ROOM = 90;
function fitLocationProfits() {
  const cells = [...$('loc-body').querySelectorAll('td[data-full]')];
  for (const td of cells) { td.textContent = td.dataset.full; td.removeAttribute('title'); }
  const name = $('loc-body').querySelector('td.name');
  if (!name || name.clientWidth === 0 || name.clientWidth >= LOCATION_NAME_ROOM) return;
  for (const td of cells) { td.textContent = td.dataset.short; td.title = td.dataset.full; }
}
new ResizeObserver(fitLocationProfits).observe($('loc-body').closest('.loc-scroll'));
