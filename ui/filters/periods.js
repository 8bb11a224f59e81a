// ---------- period presets and comparison ----------
// The presets come from the program (get_period_presets), which works them
// out from its own clock; choosing one sets the filter's From and To. With
// Compare on and both dates set, get_period_comparison answers both periods'
// figures and their differences in one read.
const periods = (() => {
  let presets = [];
  let serial = 0;

  function syncPreset() {
    const match = presets.find((p) => (p.start_date || '') === state.filter.start && (p.end_date || '') === state.filter.end);
    $('period-preset').value = match ? match.key : '';
  }
  async function load() {
    try {
      const answer = await api.get_period_presets();
      presets = answer && Array.isArray(answer.presets) ? answer.presets : [];
    } catch (e) {
      presets = [];
    }
    const custom = $('period-preset').options[0];
    $('period-preset').replaceChildren(custom, ...presets.map((p) => {
      const option = el('option', {text: String(p.label)});
      option.value = p.key;
      return option;
    }));
    syncPreset();
  }

  const rangeText = (p) => shortDate(p.start_date) + ' – ' + shortDate(p.end_date);
  const rows = [
    ['Profit', 'profit', signed, signed],
    ['Hours', 'hours', (v) => withUnit(v, ' h'), (v) => withUnit(v, ' h', signedTenths)],
    ['Sessions', 'sessions', (v) => (isNum(v) ? grouped.format(v) : '—'), (v) => (isNum(v) ? (v > 0 ? '+' : v < 0 ? '−' : '') + grouped.format(Math.abs(v)) : '—')],
    ['Cash hourly', 'hourly', hourly, hourly],
    ['bb/100', 'bb100', signedTenths, signedTenths],
    ['Tournament ROI', 'roi', (v) => withUnit(v, ' %', signedTenths), (v) => withUnit(v, ' %', signedTenths)],
  ];
  function render(c) {
    $('compare-now').textContent = rangeText(c.current);
    $('compare-before').textContent = rangeText(c.earlier);
    $('compare-table').tBodies[0].replaceChildren(...rows.map(([label, key, fmt, deltaFmt]) => {
      const delta = el('td', {cls: 'r num', text: deltaFmt(c.deltas[key])});
      tone(delta, c.deltas[key]);
      return el('tr', {attrs: {'data-figure': key}}, [el('td', {text: label}), el('td', {cls: 'r num', text: fmt(c.current[key])}),
        el('td', {cls: 'r num', text: fmt(c.earlier[key])}), delta]);
    }));
  }

  function note(text) {
    $('period-note').textContent = text;
    show($('period-note'), !!text);
  }
  // After every load of the page's figures: the preset shown and the comparison.
  async function filterChanged(filter) {
    syncPreset();
    const mine = ++serial;
    const against = $('period-compare').value;
    if (!against) { show($('compare'), false); note(''); return; }
    if (!(filter && filter.start_date && filter.end_date)) {
      show($('compare'), false);
      note('Choose a period with a start and an end to compare it.');
      return;
    }
    try {
      const c = await api.get_period_comparison(filter, against);
      if (mine !== serial) return;
      render(c);
      note('');
      show($('compare'), true);
    } catch (e) {
      if (mine !== serial) return;
      show($('compare'), false);
      note('The periods could not be compared: ' + errorText(e));
    }
  }

  $('period-preset').addEventListener('change', (e) => {
    const p = presets.find((x) => x.key === e.target.value);
    if (p) setFilter({start: p.start_date || '', end: p.end_date || ''});
  });
  $('period-compare').addEventListener('change', () => filterChanged(currentFilter()));
  return {load, filterChanged};
})();
