// ---------- tax year ----------
// The tax year under the year summary: winning and losing sessions apart,
// the large wins (from the player's threshold), the chosen loss rule's
// estimate and how much of the year was logged at the time, from the
// summary's members large_wins, loss_estimate and logged. Its settings are
// set here (set_tax_year_settings). When the player asks for it, the PDF
// prints this sheet and then the diary: one line per session of the year
// (get_year_diary, read a stretch at a time), on sheets of a fixed number of
// rows with the table's header on each, so that no page cuts a row.
const taxYear = (() => {
  const DIARY_ROWS_PER_SHEET = 40;
  const DIARY_STRETCH = 1000;  // the most get_year_diary gives at once
  // Rows of the two lists the printed sheet holds; all are on the screen.
  const PRINT_ROWS = 12;
  const LOGGED_HOW = {entered: '', timer: ' · timer', imported: ' · imported'};
  // The diary's line has room for a mark only; its header says what each is.
  const LOGGED_HOW_MARK = {entered: '', timer: ' (t)', imported: ' (i)'};
  let shown = null;       // {year, filter} of the summary shown
  let diaryBuilt = null;  // the promise of the diary's last build
  let diarySerial = 0;
  let settingsRead = false;

  const section = $('rep-tax-year');
  const inPdf = () => $('tax-in-pdf').checked;

  // "Mar 5, 21:40" in this computer's time zone (the year when it is not `year`).
  function loggedText(at, how, year, marks = LOGGED_HOW) {
    if (!at) return '—';
    const d = new Date(at);
    if (Number.isNaN(d.getTime())) return '—';
    const pad = (n) => String(n).padStart(2, '0');
    return MONTHS[d.getMonth()] + ' ' + d.getDate() + (d.getFullYear() !== year ? ', ' + d.getFullYear() : '') + ' ' +
      pad(d.getHours()) + ':' + pad(d.getMinutes()) + (marks[how] || '');
  }

  function renderKv(id, rows) {
    $(id).replaceChildren(...rows.flatMap(([label, text, value]) => {
      const dd = el('dd', {cls: 'num', text});
      if (value !== undefined) tone(dd, value);
      return [el('dt', {text: label}), dd];
    }));
  }

  // `total`: how many there are, of which `entries` are the first (the program lists 500 at most).
  function renderList(id, entries, cells, emptyText, more, total) {
    $(id).tBodies[0].replaceChildren(...entries.map((entry, i) =>
      el('tr', {cls: i >= PRINT_ROWS ? 'beyond-print' : ''}, cells(entry))));
    show($(id), entries.length > 0);
    $(id + '-empty').textContent = entries.length ? '' : emptyText;
    const left = Math.max(0, (isNum(total) ? total : entries.length) - PRINT_ROWS);
    $(id + '-more').textContent = more(left);
  }
  const cell = (text, cls = '') => el('td', {cls, text, title: text});
  const money = (text, value) => {
    const td = el('td', {cls: 'r num', text});
    tone(td, value);
    return td;
  };

  function renderFigures(s, filter) {
    $('tax-title').textContent = 'Tax year ' + s.year;
    $('tax-sub').textContent = (filter ? $('rep-scope').textContent + ' · ' : '') + '1 January to 31 December ' + s.year +
      ' · sessions by the day they were played';
    const tiles = [
      ['Winning sessions', countText(s.winning_sessions)], ['Gross winnings', signed(s.gross_winnings), s.gross_winnings],
      ['Losing sessions', countText(s.losing_sessions)], ['Gross losses', signed(s.gross_losses), s.gross_losses],
      ['Profit', signed(s.net), s.net],
    ];
    $('tax-totals').replaceChildren(...tiles.map(([label, text, value]) => {
      const dd = el('dd', {cls: 'num', text});
      if (value !== undefined) tone(dd, value);
      return el('div', {}, [el('dt', {text: label}), dd]);
    }));

    const e = s.loss_estimate || {};
    $('tax-rule').textContent = e.label || '—';
    renderKv('tax-estimate', [['Gross winnings', plain(e.gross_winnings)],
      ['Losses', plain(e.losses)], ['Losses set against them', plain(e.deductible_losses)],
      ['Winnings left (estimate)', plain(e.taxable_winnings)]]);
    $('tax-estimate-note').textContent = 'An estimate from the sessions above, not advice: ' +
      (e.rule === 'none' ? 'no losses are set against the winnings. ' :
        Math.round((e.share || 0) * 100) + ' % of the losses, never more than the winnings. ') +
      'Expenses are not in it. Which rule applies to you, and what else counts, depends on where you live.';

    const logged = s.logged || {sessions: 0, within_24_hours: 0, later: 0, unknown: 0, others: []};
    $('tax-logged').textContent = countText(logged.within_24_hours) + ' of ' + countText(logged.sessions) +
      ' sessions logged within 24 hours of the day played';
    $('tax-logged-note').textContent = logged.unknown
      ? countText(logged.unknown) + ' were written before the log kept the time, so when is not known.' : '';
    renderList('tax-late', logged.others || [], (r) => [cell(shortDate(r.date)), cell(r.type), cell(r.location || '', 'name'),
      money(signed(r.profit), r.profit), cell(r.logged_at ? loggedText(r.logged_at, r.logged_how, s.year) : 'not known')],
    logged.sessions ? 'Every session was logged within 24 hours.' : 'No session this year.',
    (left) => (left ? 'The printed page shows the first ' + PRINT_ROWS + '; ' + countText(left) + ' more are marked * in the diary.' : ''),
    logged.later + logged.unknown);

    const large = s.large_wins || {threshold: null, list: []};
    renderList('tax-large', large.list || [], (r) => [cell(shortDate(r.date)), cell(r.type), cell(r.location || '', 'name'),
      cell(r.game || '', 'name'), money(signed(r.profit), r.profit)],
    isNum(large.threshold) ? 'No single win of ' + plain(large.threshold) + ' or more.' : 'Not listed: no large-win threshold is set.',
    (left) => (left ? 'The printed page shows the first ' + PRINT_ROWS + '; ' + countText(left) + ' more are in the diary.' : ''),
    large.sessions);
    if (isNum(large.threshold) && large.sessions)
      $('tax-large-empty').textContent = countText(large.sessions) + ' sessions won ' + plain(large.threshold) +
        ' or more, ' + signed(large.total) + ' together.';
  }

  // ---------- the diary ----------
  const DIARY_COLUMNS = [['Date', 'c-date'], ['Start', 'c-start'], ['Hours', 'c-hours', 'r'], ['Place', 'c-place'],
    ['Game and stakes', 'c-game'], ['Buy-in', 'c-money', 'r'], ['Cash-out', 'c-money', 'r'], ['Result', 'c-money', 'r'],
    ['Logged at', 'c-logged']];
  function gameText(r) {
    const stakes = stakesText(r) || (isNum(r.big_blind) ? '–/' + r.big_blind : '');
    return (r.type === 'Cash' ? [r.game, stakes] : [r.type, r.game]).filter(Boolean).join(' ');
  }
  function diaryRow(r, year) {
    const late = r.logged_in_time === false;
    const logged = (late ? '* ' : '') + loggedText(r.logged_at, r.logged_how, year, LOGGED_HOW_MARK);
    return el('tr', {}, [cell(shortDate(r.date, false)), cell(r.start_time || ''),
      cell(isNum(r.hours) ? grouped.format(r.hours) : '', 'r num'), cell(r.location || ''), cell(gameText(r)),
      cell(plain(r.buy_in), 'r num'), cell(plain(r.cash_out), 'r num'), money(signed(r.profit), r.profit),
      cell(logged, late ? 'late' : '')]);
  }
  function diarySheet(rows, year, first, total) {
    const table = el('table', {cls: 'rep-table rep-diary-table'}, [
      el('colgroup', {}, DIARY_COLUMNS.map(([, col]) => el('col', {cls: col}))),
      el('thead', {}, [el('tr', {}, DIARY_COLUMNS.map(([name, , align]) => el('th', {cls: align || '', text: name})))]),
      el('tbody', {}, rows.map((r) => diaryRow(r, year)))]);
    return el('article', {cls: 'rep-sheet rep-diary-sheet', attrs: {'aria-label': 'Diary'}}, [
      el('header', {cls: 'rep-head'}, [el('h1', {text: 'Diary ' + year + (first ? '' : ' (continued)')}),
        el('div', {cls: 'rep-sub', text: first ? countText(total) + ' sessions, one line each, in the order played · ' +
          '* logged after the day after · (t) from the live timer · (i) imported' : ''})]),
      table,
      el('footer', {cls: 'rep-foot'}, [el('span', {text: 'Varnio · diary ' + year}), el('span', {cls: 'rep-page-no'})])]);
  }
  function clearDiary() {
    ++diarySerial;
    $('rep-diary').replaceChildren();
    $('rep-diary').dataset.state = 'idle';
    diaryBuilt = null;
    renumber();
  }
  // Reads the year's diary a stretch at a time and lays it out in sheets.
  function buildDiary() {
    const mine = ++diarySerial;
    const {year, filter} = shown;
    $('rep-diary').dataset.state = 'loading';
    diaryBuilt = (async () => {
      const rows = [];
      let total = 0;
      do {
        const part = await api.get_year_diary(year, filter, rows.length, DIARY_STRETCH);
        if (mine !== diarySerial) return;
        total = part.total;
        rows.push(...part.rows);
        if (!part.rows.length) break;
      } while (rows.length < total);
      const sheets = [];
      for (let at = 0; at < rows.length || at === 0; at += DIARY_ROWS_PER_SHEET)
        sheets.push(diarySheet(rows.slice(at, at + DIARY_ROWS_PER_SHEET), year, at === 0, total));
      $('rep-diary').replaceChildren(...sheets);
      $('rep-diary').dataset.state = 'ready';
      renumber();
    })().catch((e) => {
      if (mine !== diarySerial) return;
      $('rep-diary').dataset.state = 'failed';
      $('tax-error').textContent = 'The diary could not be read: ' + errorText(e);
      show($('tax-error'), true);
    });
    return diaryBuilt;
  }

  // Every printed sheet carries "Page i of n" over the whole PDF.
  function renumber() {
    const sheets = Array.from($('reports').querySelectorAll('.rep-sheet'));
    if (inPdf()) sheets.push(...section.querySelectorAll('.rep-sheet'));
    sheets.forEach((sheet, i) => {
      const number = sheet.querySelector('.rep-page-no');
      if (number) number.textContent = 'Page ' + (i + 1) + ' of ' + sheets.length;
    });
  }

  async function readSettings() {
    const settings = await api.get_tax_year_settings();
    $('tax-loss-rule').replaceChildren(...settings.loss_rules.map((rule) => {
      const option = el('option', {text: rule.label});
      option.value = rule.key;
      return option;
    }));
    fillSettings(settings);
    settingsRead = true;
  }
  function fillSettings(settings) {
    $('tax-loss-rule').value = settings.loss_rule;
    $('tax-threshold').value = isNum(settings.large_win_threshold) ? String(settings.large_win_threshold) : '';
  }
  async function saveSetting(change) {
    const result = await tryWrite(() => api.set_tax_year_settings(change));
    show($('tax-error'), !(result && result.ok));
    if (!(result && result.ok)) {
      $('tax-error').textContent = failureText(result, 'The setting could not be saved.');
      return;
    }
    fillSettings(result);
    reports.load();
  }

  // Called by the Reports view each time it shows a summary.
  function render(s, filter) {
    shown = {year: s.year, filter};
    if (!settingsRead) readSettings().catch((e) => {
      $('tax-error').textContent = 'The tax-year settings could not be read: ' + errorText(e);
      show($('tax-error'), true);
    });
    renderFigures(s, filter);
    if (inPdf()) buildDiary();
    else renumber();
  }

  $('tax-threshold').addEventListener('change', (e) => saveSetting({large_win_threshold: e.target.value}));
  $('tax-loss-rule').addEventListener('change', (e) => saveSetting({loss_rule: e.target.value}));
  $('tax-in-pdf').addEventListener('change', () => {
    section.classList.toggle('in-pdf', inPdf());
    if (inPdf() && shown) buildDiary();
    else clearDiary();
  });
  // Resolves once what the PDF prints is laid out (the diary read, when asked for).
  const whenPrintable = () => (inPdf() && diaryBuilt ? diaryBuilt : Promise.resolve());
  return {render, whenPrintable};
})();
