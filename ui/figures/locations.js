// ---------- locations ----------
function renderLocations() {
  const s = state.stats || {};
  const stats = Array.isArray(s.location_stats) ? s.location_stats : [];
  const body = $('loc-body');
  body.replaceChildren();
  for (const loc of stats) {
    const profit = el('td', {cls: 'r num', text: signed(loc.profit)});
    tone(profit, loc.profit);
    const row = el('tr', {attrs: {tabindex: '0', title: 'Show only ' + loc.name}}, [
      el('td', {cls: 'name', text: loc.name, title: loc.name}),
      el('td', {cls: 'r num', text: isNum(loc.count) ? grouped.format(loc.count) : String(loc.count)}),
      el('td', {cls: 'r num', text: isNum(loc.wins) ? grouped.format(loc.wins) : String(loc.wins)}),
      profit,
    ]);
    const pick = () => setLocationFilter(state.filter.location === loc.name ? '' : loc.name);
    row.addEventListener('click', pick);
    row.addEventListener('keydown', (e) => { if (e.key === 'Enter' || e.key === ' ') { e.preventDefault(); pick(); } });
    body.append(row);
  }
  show($('loc-empty'), stats.length === 0);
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
