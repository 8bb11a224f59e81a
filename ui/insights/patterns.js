// ---------- time patterns ----------
// Results by start time (two-hour bins) and by session length, from
// get_insights. Only bins that hold sessions are listed; one with fewer than
// the program's stated count shows "Not enough data" in place of its rate.
function renderTimePatterns(d) {
  const least = isNum(d.pattern_min_sessions) ? d.pattern_min_sessions : 0;
  const pad = (h) => String(h).padStart(2, '0') + ':00';
  const startLabel = (key) => pad(key) + '–' + pad((key + 2) % 24);
  const lengthLabel = (key) => (key === '8+' ? '8 h and more' : String(key).replace('-', '–') + ' h');
  const fill = (id, groups, label) => {
    const used = (Array.isArray(groups) ? groups : []).filter((g) => g.sessions > 0);
    $(id).tBodies[0].replaceChildren(...used.map((g) => {
      const enough = g.sessions >= least;
      const rate = el('td', {cls: 'r num' + (enough ? '' : ' muted'), text: enough ? hourly(g.hourly) : 'Not enough data'});
      if (enough) tone(rate, g.hourly);
      const profit = el('td', {cls: 'r num', text: signed(g.profit)});
      tone(profit, g.profit);
      return el('tr', {attrs: {'data-key': String(g.key)}}, [el('td', {cls: 'num', text: label(g.key)}),
        el('td', {cls: 'r num', text: String(g.sessions)}), el('td', {cls: 'r num', text: withUnit(g.hours, ' h')}), profit, rate]);
    }));
    show($(id), used.length > 0);
    show($(id + '-empty'), used.length === 0);
  };
  fill('ins-start-hours', d.by_start_hour, startLabel);
  fill('ins-lengths', d.by_length, lengthLabel);
  $('ins-pattern-note').textContent = least ? 'A rate needs at least ' + least + ' sessions in its row; fewer say "Not enough data".' : '';
}
