// ---------- figures ----------
function renderFigures() {
  const s = state.stats || {};
  // Sums beyond what a number holds are said, not left as a bare "—".
  show($('figures-too-large'), !!s.too_large);
  $('figures-too-large').textContent = s.too_large ? s.too_large.message : '';
  setAmountFigure('total-profit', s.total_profit, signed);
  countFigure('total-sessions', s.total_sessions);
  countFigure('win-count', s.win_count);
  const rate = isNum(s.total_sessions) && s.total_sessions > 0 && isNum(s.win_count) ? (100 * s.win_count) / s.total_sessions : null;
  setFigure('win-rate', isNum(rate) ? rate.toFixed(1) + '%' : '—');
  setAmountFigure('cash-profit', s.cash_profit, signed);
  hourlyFigure('cash-hourly', s.cash_hourly);
  // Every bb/100 of the page is reckoned at the player's hands-per-hour setting.
  const bb100 = 'bb100_at_hands_per_hour' in s ? s.bb100_at_hands_per_hour : s.bb100;
  setFigure('bb100', signedTenths(bb100), bb100);
  if (isNum(s.hands_per_hour)) $('bb100').title = 'At ' + grouped.format(s.hands_per_hour) + ' hands an hour (set under Insights)';
  // Expenses noted: the profit and the hourly rate after them, beside the ones before.
  const withExpenses = isNum(s.expenses) && s.expenses > 0;
  for (const id of ['net-label', 'net-profit', 'net-hourly-label', 'cash-net-hourly']) show($(id), withExpenses);
  if (withExpenses) {
    setAmountFigure('net-profit', s.net, signed);
    hourlyFigure('cash-net-hourly', s.cash_net_hourly);
  }
  setFigure('avg-hours', isNum(s.avg_hours) ? s.avg_hours.toFixed(1) + ' h' : '—');
  setAmountFigure('tourn-profit', s.tourn_profit, signed);
  setFigure('tourn-roi', withUnit(s.tourn_roi, '%', signedTenths), s.tourn_roi);
  setFigure('tourn-avg-buyin', plain(s.tourn_avg_buyin));
  if (isNum(s.tourn_avg_buyin) && Math.abs(s.tourn_avg_buyin) >= 1e4) fitted($('tourn-avg-buyin'), plain(s.tourn_avg_buyin), compact(s.tourn_avg_buyin));
  countFigure('tourn-count', s.tourn_count);
  for (const [key, prefix] of [['best_session', 'best'], ['worst_session', 'worst']]) {
    const rec = s[key];
    setFigure(prefix + '-profit', rec ? signed(rec.profit) : '—', rec ? rec.profit : null);
    if (rec && isNum(rec.profit) && Math.abs(rec.profit) >= 1e4) fitted($(prefix + '-profit'), signed(rec.profit), signedCompact(rec.profit));
    const where = rec ? [shortDate(rec.date), rec.location].filter(Boolean).join(' · ') : '';
    $(prefix + '-where').textContent = where;
    $(prefix + '-where').title = where;
  }
  // One session is the best and the worst at once: the worst line says so instead.
  if (s.total_sessions === 1) {
    setFigure('worst-profit', '—', null);
    $('worst-where').textContent = $('worst-where').title = 'Only one session so far';
  }
  const n = isNum(s.total_sessions) ? s.total_sessions : 0;
  $('chart-caption').textContent = n ? grouped.format(n) + (n === 1 ? ' session' : ' sessions') + (filterActive() ? ' · filtered' : '') : '';
}

// A count, shortened (k/M) only when it does not fit.
function countFigure(id, n) {
  setFigure(id, countText(n));
  if (isNum(n) && n >= 1e4) fitted($(id), countText(n), compact(n));
}
function hourlyFigure(id, v) {
  setFigure(id, hourly(v), v);
  if (isNum(v)) fitted($(id), hourly(v), hourlyShort(v));
}

// One bankroll: once the ledger has entries, the card shows its total as of
// today (get_balances) and leads to the Bankroll view; the figure set by
// hand stands only while the ledger is empty.
function renderBankroll(settings, balances = state.ledger) {
  state.ledger = balances || null;
  const v = settings ? settings.bankroll : null;
  state.bankroll = isNum(v) ? v : null;
  const entries = balances ? (balances.entries || 0) + (balances.later_entries || 0) : 0;
  state.ledgerStarted = entries > 0;
  const button = $('bankroll-edit');
  button.title = state.ledgerStarted ? 'Open the Bankroll view' : 'Set your bankroll';
  button.querySelector('.edit-hint').textContent = state.ledgerStarted ? 'open' : 'edit';
  if (state.ledgerStarted) {
    setAmountFigure('bankroll-amount', balances.total, plain);
    tone($('bankroll-amount'), null);
    $('bankroll-date').textContent = 'Ledger total · ' + grouped.format(entries) + (entries === 1 ? ' entry' : ' entries');
    return;
  }
  if (isNum(v)) setAmountFigure('bankroll-amount', v, plain); else setFigure('bankroll-amount', '—');
  tone($('bankroll-amount'), null);
  $('bankroll-date').textContent = settings && settings.bankroll_updated ? 'Set on ' + shortDate(settings.bankroll_updated) : 'Not set yet — click to set';
}

// Large amounts are cut to fit their card whenever the cards change width.
new ResizeObserver(() => refit($('total-profit').closest('.cards'))).observe($('total-profit').closest('.cards'));

// ---------- bankroll, set in place ----------
function editBankroll() {
  show($('bankroll-view'), false);
  show($('bankroll-form'), true);
  show($('bankroll-error'), false);
  const input = $('bankroll-input');
  input.value = isNum(state.bankroll) ? String(state.bankroll) : '';
  input.focus();
  input.select();
}
function closeBankroll() {
  show($('bankroll-form'), false);
  show($('bankroll-view'), true);
  $('bankroll-edit').focus();
}
$('bankroll-edit').addEventListener('click', () => (state.ledgerStarted ? views.choose('bankroll') : editBankroll()));
$('bankroll-input').addEventListener('keydown', (e) => { if (e.key === 'Escape') { e.preventDefault(); closeBankroll(); } });
$('bankroll-form').addEventListener('submit', async (e) => {
  e.preventDefault();
  const result = await tryWrite(() => api.set_bankroll($('bankroll-input').value));
  if (result && result.ok) {
    closeBankroll();
    insights.load(currentFilter());
    try { renderBankroll(await api.get_settings()); } catch (err) { toast(errorText(err), 'error'); }
  } else {
    showFailure('bankroll-error', result, 'The bankroll could not be saved.');
  }
});
