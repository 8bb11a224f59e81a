// ---------- reports ----------
// The Reports view: the year summary from get_year_summary for the filter's
// type, game and location (the year is the period, so the filter's dates are
// left out), one view of the view switch. "Save as PDF" has the window
// print this very view (its print stylesheet lays it out on two pages);
// "Save as CSV" writes the summary through the program's Save dialog.
const reports = (() => {
  const MONTH_NAMES = ['January', 'February', 'March', 'April', 'May', 'June', 'July', 'August', 'September',
    'October', 'November', 'December'];
  // Rows of the location and game tables that fit on the printed page; the
  // rest are named in a line below (and are all in the CSV).
  const PRINT_ROWS = 10;
  let year = null;
  let serial = 0;
  let data = null;

  const scopeFilter = () => {
    const f = Object.assign({}, currentFilter() || {});
    delete f.start_date;
    delete f.end_date;
    return Object.keys(f).length ? f : null;
  };
  function scopeText(f) {
    if (!f) return 'All sessions';
    const parts = [f.type === 'Tournament' ? 'Tournaments' : f.type === 'Cash' ? 'Cash games' : 'All games'];
    if (f.game) parts.push(f.game);
    if (f.location) parts.push(f.location);
    return parts.join(' · ');
  }
  const hoursText = (v) => (isNum(v) ? grouped.format(v) + ' h' : '—');
  const toned = (tag, text, value, cls = '') => {
    const node = el(tag, {cls, text});
    tone(node, value);
    return node;
  };

  function renderTotals(s) {
    const tiles = [
      ['Profit', signed(s.net), s.net], ['Gross winnings', signed(s.gross_winnings), s.gross_winnings],
      ['Gross losses', signed(s.gross_losses), s.gross_losses], ['Expenses', plain(s.expenses)],
      ['Net after expenses', signed(s.net_after_expenses), s.net_after_expenses],
      ['Sessions', grouped.format(s.sessions)], ['Hours', hoursText(s.hours)],
    ];
    $('rep-totals').replaceChildren(...tiles.map(([label, text, value]) => {
      const dd = el('dd', {cls: 'num', text});
      if (value !== undefined) tone(dd, value);
      return el('div', {}, [el('dt', {text: label}), dd]);
    }));
  }

  // Twelve bars of the months' profit (before expenses), drawn in a fixed
  // frame that scales to the width, so that screen and print show the same
  // picture. The amount axis has round steps, whole or k/M, and its left
  // edge leaves the widest label its room.
  function renderChart(months) {
    const width = 1000, height = 210, FONT = 14;
    const nets = months.map((m) => (isNum(m.net) ? m.net : 0));
    const axis = amountAxis(Math.min(...nets), Math.max(...nets), 4, FONT);
    const pad = {l: axis.room + 16, r: 8, t: 10, b: 22};
    const span = axis.hi - axis.lo || 1;
    const y = (v) => pad.t + ((axis.hi - v) / span) * (height - pad.t - pad.b);
    const slot = (width - pad.l - pad.r) / 12;
    const root = svg('svg', {viewBox: `0 0 ${width} ${height}`, role: 'img',
      'aria-label': 'Profit by month'});
    axis.ticks.forEach((t, i) => {
      root.append(svg('text', {class: 'rep-axis', x: pad.l - 8, y: y(t) + 4, 'text-anchor': 'end', fill: '#7D8BA7', 'font-size': FONT},
        axis.labels[i]));
      root.append(t === 0 ? svg('line', {x1: pad.l, x2: width - pad.r, y1: y(t), y2: y(t), stroke: '#7D8BA7', 'stroke-dasharray': '4 4'})
        : svg('line', {class: 'rep-grid', x1: pad.l, x2: width - pad.r, y1: y(t), y2: y(t)}));
    });
    nets.forEach((net, i) => {
      const cx = pad.l + slot * (i + 0.5), top = y(Math.max(0, net)), bottom = y(Math.min(0, net));
      root.append(svg('rect', {class: 'rep-month-bar', x: cx - slot * 0.32, y: top, width: slot * 0.64, height: Math.max(net ? 1 : 0, bottom - top),
        fill: net >= 0 ? '#2FBF84' : '#E5534B', 'data-month': String(i + 1)}));
      root.append(svg('text', {x: cx, y: height - 6, 'text-anchor': 'middle', fill: '#7D8BA7', 'font-size': FONT}, MONTHS[i]));
    });
    $('rep-chart').replaceChildren(root);
  }

  const num = (text, value) => (value === undefined ? el('td', {cls: 'r num', text}) : toned('td', text, value, 'r num'));
  function monthRow(name, m, cls) {
    return el('tr', {cls}, [el('td', {text: name}), num(grouped.format(m.sessions)), num(hoursText(m.hours)),
      num(signed(m.gross_winnings), m.gross_winnings), num(signed(m.gross_losses), m.gross_losses), num(signed(m.net), m.net),
      num(plain(m.expenses)), num(signed(m.net_after_expenses), m.net_after_expenses)]);
  }
  function renderMonths(s) {
    const months = Array.isArray(s.months) ? s.months : [];
    const rows = months.map((m, i) => monthRow(MONTH_NAMES[i] || String(m.month), m));
    rows.push(monthRow('Year ' + s.year, s, 'rep-sum'));
    $('rep-months').tBodies[0].replaceChildren(...rows);
  }

  function renderGroups(id, groups) {
    $(id).tBodies[0].replaceChildren(...groups.map((g, i) => el('tr', {cls: i >= PRINT_ROWS ? 'beyond-print' : ''}, [
      el('td', {cls: 'name', text: String(g.key), title: String(g.key)}), num(grouped.format(g.sessions)), num(hoursText(g.hours)),
      num(signed(g.net), g.net), num(plain(g.expenses)), num(signed(g.net_after_expenses), g.net_after_expenses)])));
    show($(id), groups.length > 0);
    show($(id + '-empty'), groups.length === 0);
    const more = groups.length - PRINT_ROWS;
    $(id + '-more').textContent = more > 0 ? 'The printed page shows the first ' + PRINT_ROWS + '; ' + grouped.format(more) +
      ' more ' + (more === 1 ? 'is' : 'are') + ' in the CSV.' : '';
  }

  function renderKv(id, rows) {
    // A row without a label is the line under the one before, across both columns.
    $(id).replaceChildren(...rows.flatMap(([label, text, value]) => {
      if (!label) return [el('dd', {cls: 'rep-where', text, title: text})];
      const dd = el('dd', {cls: 'num', text});
      if (value !== undefined) tone(dd, value);
      return [el('dt', {text: label}), dd];
    }));
  }
  function recordText(r) {
    if (!r) return '—';
    return [shortDate(r.date), r.type, r.location].filter(Boolean).join(' · ');
  }

  function render(s, filter) {
    $('rep-title').textContent = 'Year summary ' + s.year;
    $('rep-sub').textContent = scopeText(filter) + ' · 1 January to 31 December ' + s.year;
    $('rep-scope').textContent = scopeText(filter);
    renderTotals(s);
    renderChart(Array.isArray(s.months) ? s.months : []);
    renderMonths(s);
    const cash = s.cash || {}, t = s.tournaments || {};
    renderKv('rep-cash', [['Sessions', grouped.format(cash.sessions)], ['Hours', hoursText(cash.hours)],
      ['Profit', signed(cash.profit), cash.profit], ['Hourly', hourly(cash.hourly), cash.hourly]]);
    renderKv('rep-tournaments', [['Played', grouped.format(t.sessions)], ['Buy-ins', plain(t.buy_ins)],
      ['Cashes', plain(t.cashes)], ['In the money', grouped.format(t.itm)], ['Profit', signed(t.profit), t.profit],
      ['ROI', withUnit(t.roi, ' %', signedTenths), t.roi]]);
    const win = s.biggest_win, loss = s.biggest_loss;
    renderKv('rep-biggest', [['Biggest win', win ? signed(win.profit) : '—', win ? win.profit : undefined],
      ['', recordText(win)], ['Biggest loss', loss ? signed(loss.profit) : '—', loss ? loss.profit : undefined],
      ['', recordText(loss)]]);
    renderGroups('rep-locations', Array.isArray(s.by_location) ? s.by_location : []);
    renderGroups('rep-games', Array.isArray(s.by_game) ? s.by_game : []);
    // A year without sessions has nothing to save.
    const empty = !(s.sessions > 0);
    for (const id of ['rep-csv', 'rep-pdf']) {
      $(id).disabled = empty;
      $(id).title = empty ? 'Nothing to save: no session in ' + s.year + (filter ? ' in these filters' : '') : '';
    }
  }

  function fillYears(years) {
    const choices = Array.from(new Set([year].concat(Array.isArray(years) ? years : []))).sort((a, b) => b - a);
    $('rep-year').replaceChildren(...choices.map((y) => {
      const o = el('option', {text: String(y)});
      o.value = String(y);
      return o;
    }));
    $('rep-year').value = String(year);
  }

  // The view's state for whoever waits on it (the print test): "loading"
  // while a read is out, "ready" once the summary is shown, "failed".
  const setState = (value) => { $('reports').dataset.state = value; };

  async function load() {
    const mine = ++serial;
    const filter = scopeFilter();
    setState('loading');
    readStarted();
    try {
      if (year === null) {
        const presets = await api.get_period_presets();
        year = Number(String(presets && presets.today).slice(0, 4)) || new Date().getFullYear();
      }
      let s = await api.get_year_summary(year, filter);
      // Opened on a year without sessions while others have some: the newest of those.
      if (mine === serial && s && s.sessions === 0 && s.years.length && !s.years.includes(year) && !data) {
        year = s.years[0];
        s = await api.get_year_summary(year, filter);
      }
      if (mine !== serial) return;
      data = s;
      fillYears(s.years);
      render(s, filter);
      taxYear.render(s, filter);
      show($('rep-error'), false);
      setState('ready');
    } catch (e) {
      if (mine !== serial) return;
      $('rep-error').textContent = 'The summary could not be made: ' + errorText(e);
      show($('rep-error'), true);
      setState('failed');
    } finally {
      readEnded();
    }
  }

  // Read each time the view is shown: the log or the filter may have changed
  // while another view was in front.
  views.onShow('reports', load);
  $('reports-back').addEventListener('click', () => views.choose('overview'));
  $('rep-year').addEventListener('change', (e) => { year = Number(e.target.value); load(); });
  $('rep-csv').addEventListener('click', (e) => busy(e.currentTarget, 'Saving…', async () => {
    const result = await tryWrite(() => api.export_year_summary_csv(year, scopeFilter()));
    if (result && result.ok) toast('Saved the summary to ' + result.path);
    else if (!(result && result.cancelled)) toast(failureText(result, 'The summary could not be saved.'), 'error');
  }));
  $('rep-pdf').addEventListener('click', (e) => busy(e.currentTarget, 'Saving…', async () => {
    await taxYear.whenPrintable();
    const result = await tryWrite(() => api.save_report_pdf(year, $('rep-paper').value));
    if (result && result.ok) toast('Saved the PDF to ' + result.path);
    else if (!(result && result.cancelled)) toast(failureText(result, 'The PDF could not be saved.'), 'error');
  }));
  return {load};
})();
