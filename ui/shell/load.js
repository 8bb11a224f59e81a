// ---------- state ----------
// The page never holds the whole log: the figures, a chart series cut to the
// chart's width and the stretches of the list in view.
const state = {filter: {type: 'All', game: '', location: '', start: '', end: '', tag: '', stakes: ''}, stats: null, locations: [],
  games: [], tags: [], stakes: []};
function currentFilter() {
  const f = {};
  if (state.filter.type !== 'All') f.type = state.filter.type;
  if (state.filter.game) f.game = state.filter.game;
  if (state.filter.location) f.location = state.filter.location;
  if (state.filter.start) f.start_date = state.filter.start;
  if (state.filter.end) f.end_date = state.filter.end;
  if (state.filter.tag) f.tag = state.filter.tag;
  if (state.filter.stakes) f.stakes = state.filter.stakes;
  return Object.keys(f).length ? f : null;
}
const filterActive = () => currentFilter() !== null;
// Dates written YYYY-MM-DD compare as text.
const rangeBackwards = () => !!(state.filter.start && state.filter.end && state.filter.start > state.filter.end);
// Why a view has nothing to show: 'range' (From after To), 'filter' (the
// filters match no session) or 'none' (the log is empty).
const emptyReason = () => (rangeBackwards() ? 'range' : filterActive() ? 'filter' : 'none');
const EMPTY_TEXT = {range: 'From is after To: no session can match.', filter: 'No sessions match these filters.'};

// A read that takes longer than this shows the busy indicator.
const BUSY_AFTER_MS = 200;
let busyReads = 0, busyTimer = null;
function readStarted() {
  if (busyReads++ === 0) busyTimer = setTimeout(() => show($('busy'), true), BUSY_AFTER_MS);
}
function readEnded() {
  if (--busyReads > 0) return;
  clearTimeout(busyTimer);
  show($('busy'), false);
}

// Loads figures, chart, the list in view, the bankroll and the wallets the
// session dialog offers together, and shows them in one step once all have
// answered; a failed read shows its message. A newer load makes an older
// one's answers go unseen. A filter change starts the list at the top; other
// reloads (after a write, a sync) keep its place. The insights, further down
// the page, are read after that, so that on a large log their read does not
// hold up the first view.
let loadSerial = 0;
async function refresh(options = {}) {
  const serial = ++loadSerial;
  const filter = currentFilter();
  const fromTop = !!options.fromTop;
  readStarted();
  try {
    const [figures, series, page, settings, games, located, tags, , stakes, balances] = await Promise.all([
      api.get_figures(filter), api.get_chart_series(filter, chart.columns()),
      list.readFirst(filter, fromTop), api.get_settings(), api.get_games(), api.get_location_figures(filter), api.get_tags(),
      walletChoice.read(), api.get_stakes(), api.get_balances(today()), currencies.read(),
    ]);
    if (serial !== loadSerial) return;  // a newer load is on its way
    state.stats = figures || null;
    show($('load-error'), false);
    renderFigures();
    currencies.showNotice(figures);
    renderLocations(located);
    renderGames(games);
    renderTags(tags);
    renderStakes(stakes);
    list.show(filter, page, fromTop);
    chart.update(series, filter);
    if (settings) renderBankroll(settings, balances);
  } catch (e) {
    if (serial !== loadSerial) return;
    $('load-error').textContent = 'Could not load your sessions: ' + errorText(e);
    show($('load-error'), true);
  } finally {
    readEnded();
  }
  if (serial === loadSerial) {
    insights.load(filter);
    periods.filterChanged(filter);
    // The Bankroll view reads its figures each time it is shown; while it is
    // the view in front, a write or a sync reloads it here.
    if (views.current === 'bankroll') bankroll.load();
  }
  if (account.signedIn) account.refreshStatus();
}
