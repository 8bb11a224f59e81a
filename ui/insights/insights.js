// Shows what get_insights returns: aggregates only (a handful of figures,
// one group per month, weekday, stake, location and year, five top records),
// never a series per record, so its cost on the page does not grow with the log.
const insights = (() => {
  const WEEKDAYS = ['Mon', 'Tue', 'Wed', 'Thu', 'Fri', 'Sat', 'Sun'];
  const ENOUGH_HOURS = 30, ENOUGH_TOURNAMENTS = 30;
  let serial = 0;
  let data = null;
  let bankroll = null;  // the bankroll the risk of ruin was computed with
  let bankrollSource = null;  // "ledger" or "hand_set"
  let filterShown = null;  // the filter the figures were read for

  // Whole percents; the ends say "over 99" and "under 1" rather than a certainty the figures cannot give.
  const NBSP = '\u00a0';  // keeps "97 %" on one line
  const percent = (p) => {
    const v = 100 * p;
    if (v >= 99.5) return 'over 99' + NBSP + '%';
    if (v <= 0.5) return 'under 1' + NBSP + '%';
    return Math.round(v) + NBSP + '%';
  };
  const count = (n, one, many) => (isNum(n) ? grouped.format(n) + ' ' + (n === 1 ? one : many) : '—');
  const monthLabel = (key) => {
    const m = /^(\d{4})-(\d{2})$/.exec(String(key));
    return m ? MONTHS[+m[2] - 1] + ' ' + m[1] : String(key);
  };

  // The verdict in plain words, with the caveat when the sample is small.
  function verdict(cash) {
    if (!cash || !cash.sessions) return 'No cash sessions with hours yet: add the hours to your cash sessions to see how sure your win rate is.';
    if (!isNum(cash.hourly_sd)) return 'One cash session with hours: judging a win rate needs at least two.';
    if (!isNum(cash.p_winner)) return 'Every session won at exactly the same rate: there is no swing to judge by.';
    if (cash.hourly > 0) {
      let text = 'You are a winning player with ' + percent(cash.p_winner) + ' confidence';
      if (isNum(cash.hours_to_prove)) {
        const more = cash.hours_to_prove - cash.hours;
        text += more > 0 ? ' — about ' + grouped.format(Math.ceil(more)) + ' more hours to be sure at 95' + NBSP + '%.'
          : ' — sure at 95' + NBSP + '% after about ' + grouped.format(cash.hours_to_prove) + ' of your ' + grouped.format(Math.round(cash.hours)) + ' hours.';
      }
      return text;
    }
    return 'Your results so far point to a losing rate: the chance that you are a winning player is ' + percent(cash.p_winner) + '.';
  }

  // With only tournaments in the filter the question is answered by the ROI:
  // its 95 % range above 0, below 0, or still on both sides.
  const pct = (v) => (v < 0 ? '−' : '') + Math.abs(v).toFixed(1) + NBSP + '%';
  function tournamentVerdict(t) {
    if (!t || !t.count) return 'No tournaments in these filters.';
    const itm = ' In the money in ' + grouped.format(t.itm) + ' of ' + count(t.count, 'tournament', 'tournaments') +
      (isNum(t.itm_rate) ? ' (' + t.itm_rate.toFixed(1) + NBSP + '%)' : '') + '.';
    const ci = t.roi_ci95;
    if (!isNum(t.roi)) return 'No buy-ins to reckon an ROI from.' + itm;
    if (!Array.isArray(ci)) return 'Your tournament ROI is ' + signedTenths(t.roi) + NBSP + '%: judging it needs at least two tournaments with a buy-in.' + itm;
    const range = ' (95' + NBSP + '% range ' + pct(ci[0]) + ' to ' + pct(ci[1]) + ').';
    if (ci[0] > 0) return 'You are a winning tournament player: ROI ' + signedTenths(t.roi) + NBSP + '%' + range + itm;
    if (ci[1] < 0) return 'Your tournaments so far point to a losing ROI: ' + signedTenths(t.roi) + NBSP + '%' + range + itm;
    let early = 'Too early to tell: your ROI of ' + signedTenths(t.roi) + NBSP + '% could still be above or below 0' + range + itm;
    const more = isNum(t.tournaments_to_exclude_zero) ? t.tournaments_to_exclude_zero - t.count : null;
    if (more > 0) early += ' At this ROI and swing, about ' + count(more, 'more tournament', 'more tournaments') + ' would tell.';
    return early;
  }

  function renderCash(d, filter) {
    const cash = d.cash || {}, t = d.tournaments || {};
    const headline = $('ins-headline');
    const reason = emptyReason();
    // The cards' figures are of the same filter, read just before.
    const nothing = reason !== 'none' && !!state.stats && state.stats.total_sessions === 0;
    const tournaments = !!filter && filter.type === 'Tournament';
    headline.textContent = reason === 'range' ? EMPTY_TEXT.range
      : nothing ? EMPTY_TEXT.filter : tournaments ? tournamentVerdict(t) : verdict(cash);
    const unsure = tournaments ? !(t.count >= ENOUGH_TOURNAMENTS) : !(cash.hours >= ENOUGH_HOURS);
    headline.classList.toggle('unsure', unsure);
    $('ins-cash-note').textContent = cash.sessions ? 'Fewer than ' + ENOUGH_HOURS + ' hours: not enough data to trust these figures yet.' : '';
    show($('ins-cash-note'), !tournaments && unsure && cash.sessions > 0);
    setFigure('ins-hourly', hourly(cash.hourly), cash.hourly);
    if (isNum(cash.hourly)) fitted($('ins-hourly'), hourly(cash.hourly), hourlyShort(cash.hourly));
    // The cards' figures are of the same filter: the win rate after expenses, where there are any.
    const net = state.stats && isNum(state.stats.expenses) && state.stats.expenses > 0 ? state.stats.cash_net_hourly : null;
    for (const id of ['ins-net-hourly-label', 'ins-net-hourly']) show($(id), isNum(net));
    if (isNum(net)) { setFigure('ins-net-hourly', hourly(net), net); fitted($('ins-net-hourly'), hourly(net), hourlyShort(net)); }
    const ci = cash.hourly_ci95;
    setFigure('ins-ci', Array.isArray(ci) ? signed(ci[0]) + ' to ' + signed(ci[1]) + ' /h' : '—');
    if (Array.isArray(ci)) fitted($('ins-ci'), $('ins-ci').textContent, signedShort(ci[0]) + ' to ' + signedShort(ci[1]) + ' /h');
    $('ins-sd').textContent = isNum(cash.hourly_sd) ? amount(cash.hourly_sd) + ' /h' : '—';
    $('ins-bb-sd').textContent = isNum(cash.bb100_sd) ? cash.bb100_sd.toFixed(1) + ' bb' : '—';
    $('ins-hours').textContent = isNum(cash.hours) ? grouped.format(cash.hours) + ' h' : '—';
    $('ins-cash-sessions').textContent = countText(cash.sessions);

    // A bankroll of 0 or less cannot be ruined by a winner: there is nothing to lose yet.
    const noBankroll = isNum(bankroll) && bankroll <= 0 && cash.hourly > 0;
    const ror = noBankroll ? null : d.risk_of_ruin;
    $('ins-ror').textContent = isNum(ror) ? (ror >= 1 ? '100 %' : (100 * ror).toFixed(2) + ' %') : '—';
    tone($('ins-ror'), isNum(ror) ? (ror >= 0.05 ? -1 : 1) : null);
    let note;
    if (!isNum(bankroll)) note = 'Set your bankroll on its card in Overview to see it.';
    else if (!isNum(cash.hourly_sd)) note = 'Needs two cash sessions with hours.';
    else if (noBankroll) note = 'Set a bankroll above 0 to see your risk of ruin.';
    else if (ror >= 1 && cash.hourly <= 0) note = 'At a losing rate any bankroll runs out in the end.';
    else if (!isNum(ror)) note = 'No swing in your results to judge by.';
    else note = 'Chance of losing ' + (bankrollSource === 'ledger' ? 'the ledger total of ' : 'the hand-set bankroll of ') +
      plain(bankroll) + ' at this win rate and swing.';
    if (isNum(ror) && cash.hours < ENOUGH_HOURS) note += ' Fewer than ' + ENOUGH_HOURS + ' hours: not enough data.';
    $('ins-ror-note').textContent = note;
    setFigure('ins-b5', plain(d.bankroll_for_5pct));
    if (isNum(d.bankroll_for_5pct) && d.bankroll_for_5pct >= 1e4) fitted($('ins-b5'), plain(d.bankroll_for_5pct), compact(d.bankroll_for_5pct));
    renderTournamentRisk(d);
    const hph = $('ins-hph');
    if (document.activeElement !== hph) hph.value = isNum(d.hands_per_hour) ? String(d.hands_per_hour) : '';
  }

  function renderTournaments(t) {
    t = t || {};
    setFigure('ins-roi', withUnit(t.roi, ' %', signedTenths), t.roi);
    const ci = t.roi_ci95;
    const pct1 = (v) => (v < 0 ? '−' : '') + Math.abs(v).toFixed(1) + ' %';
    $('ins-roi-range').textContent = Array.isArray(ci) ? '95 % range ' + pct1(ci[0]) + ' to ' + pct1(ci[1]) : '';
    $('ins-tourn-count').textContent = isNum(t.count) ? grouped.format(t.count) : '—';
    $('ins-itm').textContent = isNum(t.itm) ? grouped.format(t.itm) + (isNum(t.itm_rate) ? ' (' + t.itm_rate.toFixed(1) + ' %)' : '') : '—';
    const counted = (v) => (isNum(v) ? grouped.format(v) : '—');
    $('ins-final-tables').textContent = counted(t.final_tables);
    $('ins-tourn-wins').textContent = counted(t.wins);
    $('ins-finish').textContent = isNum(t.avg_finish_percentile) ? 'top ' + t.avg_finish_percentile.toFixed(1) + ' %' : '—';
    $('ins-bullets').textContent = isNum(t.avg_bullets) ? t.avg_bullets.toFixed(2) : '—';
    $('ins-bounty-share').textContent = isNum(t.bounty_share) ? t.bounty_share.toFixed(1) + ' %' : '—';
    const score = t.biggest_score;
    // The amount in the box; where and when it was won on hover.
    $('ins-biggest').textContent = score ? amount(score.cash_out) : '—';
    $('ins-biggest').title = score ? [isNum(score.finish_position) ? ordinal(score.finish_position) +
      (isNum(score.field_size) ? ' of ' + grouped.format(score.field_size) : '') : '', shortDate(score.date)].filter(Boolean).join(', ') : '';
    const few = isNum(t.count) && t.count > 0 && t.count < ENOUGH_TOURNAMENTS;
    $('ins-tourn-note').textContent = few ? 'Fewer than ' + ENOUGH_TOURNAMENTS + ' tournaments: not enough data.' : '';
    show($('ins-tourn-note'), few);
  }

  function renderShape(d) {
    const dd = d.drawdown || {}, st = d.streaks || {};
    const fall = (id, v) => {
      setFigure(id, isNum(v) && v > 0 ? '−' + amount(v) : '0', isNum(v) && v > 0 ? -1 : null);
      if (isNum(v) && v >= 1e4) fitted($(id), '−' + amount(v), compact(-v));
    };
    fall('ins-dd-max', dd.max);
    $('ins-dd-when').textContent = dd.trough_date ? (dd.peak_date ? shortDate(dd.peak_date) : 'the start') + ' → ' + shortDate(dd.trough_date) : 'Never below a high';
    fall('ins-dd-now', dd.current);
    $('ins-dd-long').textContent = count(dd.longest_without_new_peak, 'session', 'sessions');
    $('ins-win-streak').textContent = count(st.longest_win, 'session', 'sessions');
    $('ins-loss-streak').textContent = count(st.longest_loss, 'session', 'sessions');
  }

  // Bars of profit per group, with the figures of the group on hover.
  function drawBars(host, groups, label, labelSpace) {
    host.replaceChildren();
    if (!groups.length) { host.append(el('div', {cls: 'ins-empty', text: emptyBarsText()})); return; }
    const width = Math.max(160, host.clientWidth), height = Math.max(120, host.clientHeight);
    const profits = groups.map((g) => (isNum(g.profit) ? g.profit : 0));
    // Round steps, whole or k/M, with the room the widest label needs.
    const axis = amountAxis(Math.min(...profits), Math.max(...profits), 3, 11);
    const pad = {l: Math.max(36, axis.room + 14), r: 6, t: 10, b: 22};
    const hi = axis.hi, lo = axis.lo;
    const span = hi - lo || 1;
    const y = (v) => pad.t + ((hi - v) / span) * (height - pad.t - pad.b);
    const slot = (width - pad.l - pad.r) / groups.length;
    const barWidth = Math.max(1, Math.min(38, slot * 0.72));
    const root = svg('svg', {viewBox: `0 0 ${width} ${height}`, width, height});
    axis.ticks.forEach((t, i) => {
      root.append(svg('text', {x: pad.l - 8, y: y(t) + 4, 'text-anchor': 'end', fill: '#7D8BA7', 'font-size': 11}, axis.labels[i]));
      if (t !== 0) root.append(svg('line', {x1: pad.l, x2: width - pad.r, y1: Math.round(y(t)) + 0.5, y2: Math.round(y(t)) + 0.5, stroke: '#1C2942'}));
    });
    root.append(svg('line', {x1: pad.l, x2: width - pad.r, y1: Math.round(y(0)) + 0.5, y2: Math.round(y(0)) + 0.5, stroke: '#4A5B80', 'stroke-dasharray': '5 4'}));
    // As many labels as fit, spread evenly; always the first and the last.
    const labelEvery = Math.max(1, Math.ceil(groups.length / Math.max(1, Math.floor((width - pad.l - pad.r) / labelSpace))));
    const tip = el('div', {cls: 'tip hidden', attrs: {role: 'status'}});
    groups.forEach((g, i) => {
      const cx = pad.l + slot * (i + 0.5);
      const top = y(Math.max(0, profits[i])), bottom = y(Math.min(0, profits[i]));
      const bar = svg('rect', {class: 'ins-bar', x: cx - barWidth / 2, y: top, width: barWidth, height: Math.max(1, bottom - top),
        rx: Math.min(3, barWidth / 3), fill: profits[i] >= 0 ? '#3DDC97' : '#FF6B6B', 'data-key': String(g.key)});
      bar.addEventListener('mouseenter', () => {
        const dl = el('dl');
        const row = (k, v, toneValue) => {
          const dd = el('dd', {cls: 'num', text: v});
          if (toneValue !== undefined) tone(dd, toneValue);
          dl.append(el('dt', {text: k}), dd);
        };
        row('Profit', signed(g.profit), g.profit);
        row('Sessions', countText(g.sessions));
        row('Won', countText(g.wins));
        row('Hours', isNum(g.hours) ? g.hours.toFixed(1) : '—');
        row('All games /h', hourly(g.hourly), g.hourly);
        tip.replaceChildren(el('div', {cls: 't-head', text: label(g.key)}), dl);
        show(tip, true);
        const left = cx + barWidth / 2 + 8 + tip.offsetWidth > width ? cx - barWidth / 2 - 8 - tip.offsetWidth : cx + barWidth / 2 + 8;
        tip.style.left = Math.max(0, left) + 'px';
        tip.style.top = Math.max(0, Math.min(height - tip.offsetHeight, top - 10)) + 'px';
      });
      bar.addEventListener('mouseleave', () => show(tip, false));
      root.append(bar);
      if (i % labelEvery === 0) {
        root.append(svg('text', {x: cx, y: height - 6, 'text-anchor': 'middle', fill: '#7D8BA7', 'font-size': 11}, label(g.key, true)));
      }
    });
    host.append(root, tip);
  }
  // Why a chart has no bars: an empty log, filters that match nothing, or
  // sessions none of which has a date the program can read.
  function emptyBarsText() {
    const reason = emptyReason();
    if (state.stats && state.stats.total_sessions === 0) return reason === 'none' ? 'Add sessions to see insights.' : EMPTY_TEXT[reason];
    return 'Sessions with a YYYY-MM-DD date show up here.';
  }
  const shortMonth = (key, brief) => {
    if (!brief) return monthLabel(key);
    const m = /^(\d{4})-(\d{2})$/.exec(String(key));
    return m ? MONTHS[+m[2] - 1] + ' ’' + m[1].slice(2) : String(key);
  };
  const weekdayLabel = (key) => WEEKDAYS[key - 1] || String(key);

  // The months from the first to the last with sessions, a month without
  // any among them as an empty slot, so that the bars keep to the calendar.
  function everyMonth(groups) {
    const byKey = new Map(groups.map((g) => [String(g.key), g]));
    const keyOf = (n) => Math.floor(n / 12) + '-' + String((n % 12) + 1).padStart(2, '0');
    const indexOf = (key) => { const m = /^(\d{4})-(\d{2})$/.exec(key); return m ? +m[1] * 12 + +m[2] - 1 : NaN; };
    const first = indexOf(String(groups.length ? groups[0].key : '')), last = indexOf(String(groups.length ? groups[groups.length - 1].key : ''));
    if (!(last >= first) || last - first > 1200) return groups;
    const months = [];
    for (let n = first; n <= last; n++) months.push(byKey.get(keyOf(n)) || {key: keyOf(n), profit: 0, sessions: 0, wins: 0, hours: 0, hourly: null});
    return months;
  }

  function drawCharts() {
    if (!data) return;
    drawBars($('ins-months'), everyMonth(Array.isArray(data.by_month) ? data.by_month : []), shortMonth, 64);
    drawBars($('ins-weekdays'), Array.isArray(data.by_weekday) ? data.by_weekday : [], weekdayLabel, 34);
  }

  const ordinal = (n) => {
    const tens = n % 100, ones = n % 10;
    const suffix = tens >= 11 && tens <= 13 ? 'th' : ones === 1 ? 'st' : ones === 2 ? 'nd' : ones === 3 ? 'rd' : 'th';
    return grouped.format(n) + suffix;
  };
  const roiText = (v) => (isNum(v) ? signedTenths(v) + ' %' : '—');
  // The risk of ruin above is the cash games' (per hour played): it says so,
  // and the tournaments of the filter get theirs beside it, worked out per
  // tournament (their results do not grow with the hours).
  function renderTournamentRisk(d) {
    const covers = d.risk_covers || {};
    const t = d.tournament_risk;
    const left = covers.tournaments_left_out || 0;
    $('ins-ror-covers').textContent = 'Cash sessions with hours only (' + countText(covers.cash_sessions || 0) + ')' +
      (left ? '; the ' + countText(left) + (left === 1 ? ' tournament is' : ' tournaments are') + ' below, on their own.' : '.');
    show($('ins-tourn-risk'), !!t);
    if (!t) return;
    $('ins-tourn-risk-head').textContent = 'Tournaments (' + countText(t.tournaments) + ')';
    const ror = t.risk_of_ruin;
    $('ins-ror-tourn').textContent = isNum(ror) ? (ror >= 1 ? '100 %' : (100 * ror).toFixed(2) + ' %') : '—';
    tone($('ins-ror-tourn'), isNum(ror) ? (ror >= 0.05 ? -1 : 1) : null);
    setFigure('ins-b5-tourn', plain(t.bankroll_for_5pct));
    if (isNum(t.bankroll_for_5pct) && t.bankroll_for_5pct >= 1e4) fitted($('ins-b5-tourn'), plain(t.bankroll_for_5pct), compact(t.bankroll_for_5pct));
  }

  function fillTable(id, groups, cells) {
    const body = $(id).tBodies[0];
    body.replaceChildren(...groups.map((g) => el('tr', {}, cells(g))));
    show($(id + '-empty'), groups.length === 0);
    show($(id).closest('.ins-scroll'), groups.length > 0);
  }
  const numCell = (text, toneValue) => {
    const td = el('td', {cls: 'r num', text});
    if (toneValue !== undefined) tone(td, toneValue);
    return td;
  };
  function renderTables(d) {
    fillTable('ins-stakes', d.by_stake || [], (g) => [el('td', {cls: 'num', text: g.label ? String(g.label) : amount(g.key)}), numCell(countText(g.sessions)),
      numCell(signed(g.profit), g.profit), numCell(signed(g.hourly), g.hourly),
      numCell(signedTenths(g.bb100), g.bb100)]);
    fillTable('ins-locations', d.by_location || [], (g) => [el('td', {cls: 'name', text: String(g.key), title: String(g.key)}),
      numCell(countText(g.sessions)), numCell(signed(g.profit), g.profit), numCell(signed(g.hourly), g.hourly)]);
    fillTable('ins-years', d.by_year || [], (g) => [el('td', {cls: 'num', text: String(g.key)}), numCell(countText(g.sessions)),
      numCell(signed(g.profit), g.profit), numCell(signed(g.hourly), g.hourly)]);
    fillTable('ins-games', d.by_game || [], (g) => [el('td', {cls: 'name', text: String(g.key), title: String(g.key)}),
      numCell(countText(g.sessions)), numCell(signed(g.profit), g.profit), numCell(signed(g.net), g.net)]);
    fillTable('ins-game-stakes', d.by_game_stake || [], (g) => [el('td', {cls: 'name', text: String(g.key), title: String(g.key)}),
      numCell(countText(g.sessions)), numCell(signed(g.profit), g.profit), numCell(signed(g.hourly), g.hourly),
      numCell(signedTenths(g.bb100), g.bb100)]);
    fillTable('ins-tags', d.by_tag || [], (g) => [el('td', {cls: 'name', text: String(g.key), title: String(g.key)}),
      numCell(countText(g.sessions)), numCell(signed(g.profit), g.profit), numCell(signed(g.hourly), g.hourly)]);
    const t = d.tournaments || {};
    const played = (levels) => (Array.isArray(levels) ? levels : []).filter((g) => g.count > 0);
    const tournamentCells = (name) => (g) => [el('td', {cls: 'name', text: name(g.key), title: name(g.key)}),
      numCell(countText(g.count)), numCell(countText(g.itm)), numCell(signed(g.profit), g.profit), numCell(roiText(g.roi), g.roi)];
    const LEVEL_NAMES = {micro: 'Micro (under 11)', low: 'Low (from 11)', mid: 'Mid (from 55)', high: 'High (from 215)'};
    fillTable('ins-buy-in-levels', played(t.by_buy_in), tournamentCells((k) => LEVEL_NAMES[k] || String(k)));
    fillTable('ins-tourn-games', played(t.by_game), tournamentCells(String));
    // The card leads with the profit, the figure of the Total profit card (same filter, read just before).
    const profit = state.stats ? state.stats.total_profit : null;
    $('ins-profit').textContent = isNum(profit) ? signed(profit) : '—';
    tone($('ins-profit'), isNum(profit) ? profit : null);
    $('ins-expenses').textContent = isNum(d.expenses) ? amount(d.expenses) : '—';
    $('ins-net').textContent = isNum(d.net) ? signed(d.net) : '—';
    tone($('ins-net'), isNum(d.net) ? d.net : null);
  }

  // The largest wins and losses; a click opens the session for editing.
  function renderTop(id, records) {
    const list = $(id);
    list.replaceChildren(...records.map((r) => {
      const where = [r.type, r.location].filter(Boolean).join(' · ');
      const profit = el('span', {cls: 'num', text: signed(r.profit)});
      tone(profit, r.profit);
      const button = el('button', {attrs: {type: 'button', 'data-id': String(r.id)}, title: 'Open this session'},
        [el('span', {cls: 'when num', text: shortDate(r.date)}), el('span', {cls: 'where', text: where}), profit]);
      button.addEventListener('click', () => openRecord(r.id));
      return el('li', {}, [button]);
    }));
    show($(id + '-empty'), records.length === 0);
  }
  async function openRecord(id) {
    try {
      const record = await api.get_session(id);
      if (record) openSessionDialog(record);
      else toast('That session is gone.', 'error');
    } catch (e) {
      toast(errorText(e), 'error');
    }
  }

  function render() {
    const d = data || {};
    renderCash(d, filterShown);
    renderTournaments(d.tournaments);
    renderShape(d);
    renderTables(d);
    renderTimePatterns(d);
    renderTop('ins-top-wins', Array.isArray(d.top_wins) ? d.top_wins : []);
    renderTop('ins-top-losses', Array.isArray(d.top_losses) ? d.top_losses : []);
    drawCharts();
  }

  async function load(filter) {
    const mine = ++serial;
    try {
      const [result, settings] = await Promise.all([api.get_insights(filter), api.get_settings()]);
      if (mine !== serial) return;  // a newer load is on its way
      data = result || null;
      filterShown = filter;
      // Once the ledger has entries its total is the bankroll of the risk figures.
      const used = data && data.bankroll_used;
      bankroll = used && isNum(used.amount) ? used.amount : settings && isNum(settings.bankroll) ? settings.bankroll : null;
      bankrollSource = used ? used.source : null;
      render();
    } catch (e) {
      if (mine !== serial) return;
      $('ins-headline').textContent = 'Insights could not be loaded: ' + errorText(e);
    }
  }

  $('ins-hph-form').addEventListener('submit', async (e) => {
    e.preventDefault();
    const text = $('ins-hph').value.trim();
    // A number goes as a number; anything else goes as typed and the program says what is wrong.
    const value = text !== '' && Number.isFinite(Number(text)) ? Number(text) : text;
    const result = await tryWrite(() => api.set_hands_per_hour(value));
    show($('ins-hph-error'), !(result && result.ok));
    $('ins-hph-error').textContent = result && result.ok ? '' : failureText(result, 'Hands per hour could not be saved.');
    if (result && result.ok) { $('ins-hph').blur(); load(currentFilter()); }
  });
  // Figures shortened to fit are fitted again when the boxes change width.
  new ResizeObserver(() => refit($('insights'))).observe($('insights'));
  for (const id of ['ins-months', 'ins-weekdays']) {
    let width = 0;
    new ResizeObserver(() => {
      const now = $(id).clientWidth;
      if (now !== width) { width = now; drawCharts(); }
    }).observe($(id));
  }
  return {load};
})();
