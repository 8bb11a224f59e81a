// ---------- figures ----------
function renderFigures() {
  const s = state.stats || {};
  setAmountFigure('total-profit', s.total_profit, signed);
  setFigure('total-sessions', isNum(s.total_sessions) ? grouped.format(s.total_sessions) : '—');
  setFigure('win-count', isNum(s.win_count) ? grouped.format(s.win_count) : '—');
  const rate = isNum(s.total_sessions) && s.total_sessions > 0 && isNum(s.win_count) ? (100 * s.win_count) / s.total_sessions : null;
  setFigure('win-rate', isNum(rate) ? rate.toFixed(1) + '%' : '—');
  setAmountFigure('cash-profit', s.cash_profit, signed);
  setFigure('cash-hourly', hourly(s.cash_hourly), s.cash_hourly);
  setFigure('bb100', signedTenths(s.bb100), s.bb100);
  setFigure('avg-hours', isNum(s.avg_hours) ? s.avg_hours.toFixed(1) + ' h' : '—');
  setAmountFigure('tourn-profit', s.tourn_profit, signed);
  setFigure('tourn-roi', withUnit(s.tourn_roi, '%', signedTenths), s.tourn_roi);
  setFigure('tourn-avg-buyin', plain(s.tourn_avg_buyin));
  setFigure('tourn-count', isNum(s.tourn_count) ? grouped.format(s.tourn_count) : '—');
  for (const [key, prefix] of [['best_session', 'best'], ['worst_session', 'worst']]) {
    const rec = s[key];
    setFigure(prefix + '-profit', rec ? signed(rec.profit) : '—', rec ? rec.profit : null);
    const where = rec ? [shortDate(rec.date), rec.location].filter(Boolean).join(' · ') : '';
    $(prefix + '-where').textContent = where;
    $(prefix + '-where').title = where;
  }
  const n = isNum(s.total_sessions) ? s.total_sessions : 0;
  $('chart-caption').textContent = n ? grouped.format(n) + (n === 1 ? ' session' : ' sessions') + (filterActive() ? ' · filtered' : '') : '';
}

function renderBankroll(settings) {
  const v = settings ? settings.bankroll : null;
  if (isNum(v)) setAmountFigure('bankroll-amount', v, plain); else setFigure('bankroll-amount', '—');
  tone($('bankroll-amount'), null);
  $('bankroll-date').textContent = settings && settings.bankroll_updated ? 'Set on ' + shortDate(settings.bankroll_updated) : 'Not set yet — click to set';
  state.bankroll = isNum(v) ? v : null;
}

// Large amounts are cut to fit their card whenever the cards change width.
new ResizeObserver(() => {
  for (const id of ['total-profit', 'cash-profit', 'tourn-profit', 'bankroll-amount']) fitFigure($(id));
}).observe($('total-profit').closest('.cards'));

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
$('bankroll-edit').addEventListener('click', editBankroll);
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
