// ---------- the running-profit chart (our own SVG) ----------
// The program hands over the running profit cut to the chart's width (each
// pixel column's first, lowest, highest and last point, with their
// details), so the line looks the same as one through every session. The
// cursor steps through the points drawn; with at most a few per column that
// is every session of a short log.
const chart = (() => {
  const host = $('chart'), wrap = $('chart-wrap'), tip = $('chart-tip'), empty = $('chart-empty');
  const PAD = {l: 58, r: 18, t: 14, b: 30};
  let points = [], count = 0, filter = null, readColumns = 0, geometry = null, cursor = -1, cursorNodes = null;
  const columns = () => Math.max(1, Math.round(Math.max(200, host.clientWidth) - PAD.l - PAD.r));
  // The drawn point nearest to session `index` (from 0).
  function nearest(index) {
    let lo = 0, hi = points.length - 1;
    while (lo < hi) {
      const mid = (lo + hi) >> 1;
      if (points[mid].index < index) lo = mid + 1; else hi = mid;
    }
    if (lo > 0 && index - points[lo - 1].index <= points[lo].index - index) lo--;
    return lo;
  }

  function draw() {
    host.replaceChildren();
    geometry = null;
    cursorNodes = null;
    show(empty, count === 0 || points.length === 0);
    const reason = emptyReason();
    $('chart-empty-head').textContent = reason === 'none' ? 'No sessions to chart' : EMPTY_TEXT[reason];
    $('chart-empty-text').textContent = reason === 'none' ? 'Add a session and your running profit shows up here.'
      : reason === 'range' ? 'Set From to a day before To.' : 'Change the filters above, or clear them.';
    if (count === 0 || points.length === 0) { hideTip(); return; }
    const width = Math.max(200, host.clientWidth), height = Math.max(140, host.clientHeight);
    const pad = PAD;
    let low = 0, high = 0;  // the line starts at zero
    for (const p of points) { if (p.running < low) low = p.running; if (p.running > high) high = p.running; }
    const ticks = niceTicks(low, high, 5);
    const lo = ticks[0], hi = ticks[ticks.length - 1];
    const n = count;
    // Point 0 is the start at zero; session k sits at x index k.
    const x = (i) => pad.l + (n === 0 ? 0 : (i / n) * (width - pad.l - pad.r));
    const y = (v) => pad.t + ((hi - v) / (hi - lo)) * (height - pad.t - pad.b);
    const root = svg('svg', {viewBox: `0 0 ${width} ${height}`, width, height, 'aria-hidden': 'true'});
    const zeroY = y(0);
    const split = Math.min(1, Math.max(0, (zeroY - pad.t) / (height - pad.t - pad.b)));
    const defs = svg('defs');
    const stroke = svg('linearGradient', {id: 'vg-stroke', gradientUnits: 'userSpaceOnUse', x1: 0, y1: pad.t, x2: 0, y2: height - pad.b});
    stroke.append(svg('stop', {offset: split, 'stop-color': '#3DDC97'}), svg('stop', {offset: split, 'stop-color': '#FF6B6B'}));
    const fill = svg('linearGradient', {id: 'vg-fill', gradientUnits: 'userSpaceOnUse', x1: 0, y1: pad.t, x2: 0, y2: height - pad.b});
    fill.append(svg('stop', {offset: 0, 'stop-color': '#3DDC97', 'stop-opacity': 0.28}),
      svg('stop', {offset: split, 'stop-color': '#3DDC97', 'stop-opacity': 0.03}),
      svg('stop', {offset: split, 'stop-color': '#FF6B6B', 'stop-opacity': 0.03}),
      svg('stop', {offset: 1, 'stop-color': '#FF6B6B', 'stop-opacity': 0.28}));
    defs.append(stroke, fill);
    root.append(defs);
    // Grid and y labels.
    for (const t of ticks) {
      const ty = Math.round(y(t)) + 0.5;
      root.append(svg('line', {x1: pad.l, x2: width - pad.r, y1: ty, y2: ty, stroke: t === 0 ? '#4A5B80' : '#1C2942',
        'stroke-width': 1, 'stroke-dasharray': t === 0 ? '5 4' : ''}));
      root.append(svg('text', {x: pad.l - 10, y: ty + 4, 'text-anchor': 'end', fill: '#7D8BA7', 'font-size': 11.5}, axisAmount(t)));
    }
    // X labels: a handful of sessions spread along the axis.
    const labelCount = Math.max(1, Math.min(n, Math.floor((width - pad.l - pad.r) / 110)));
    const shown = new Set();
    for (let k = 0; k < labelCount; k++) shown.add(labelCount === 1 ? n : Math.round(1 + (k * (n - 1)) / (labelCount - 1)));
    for (const i of shown) {
      // The last session sits on the right edge: its label ends there, also
      // when it is the only one; the first of several starts at its point.
      const anchor = i === n ? 'end' : i === 1 ? 'start' : 'middle';
      root.append(svg('text', {x: x(i), y: height - 9, 'text-anchor': anchor, fill: '#7D8BA7', 'font-size': 11.5},
        shortDate(points[nearest(i - 1)].date)));
    }
    // Area and line: from zero before the first session through each drawn point.
    const pts = [[x(0), y(0)]];
    for (const p of points) pts.push([x(p.index + 1), y(p.running)]);
    const line = pts.map(([px, py], i) => (i ? 'L' : 'M') + px.toFixed(1) + ' ' + py.toFixed(1)).join(' ');
    root.append(svg('path', {d: line + ` L${x(n).toFixed(1)} ${zeroY.toFixed(1)} L${x(0).toFixed(1)} ${zeroY.toFixed(1)} Z`, fill: 'url(#vg-fill)'}));
    root.append(svg('path', {d: line, fill: 'none', stroke: 'url(#vg-stroke)', 'stroke-width': 2.2, 'stroke-linejoin': 'round', 'stroke-linecap': 'round'}));
    if (n <= 60 && points.length === n) {
      for (let i = 1; i <= n; i++) root.append(svg('circle', {cx: pts[i][0], cy: pts[i][1], r: 2.6, fill: points[i - 1].running >= 0 ? '#3DDC97' : '#FF6B6B'}));
    }
    // Cursor (hidden until hover or keyboard).
    const vline = svg('line', {y1: pad.t, y2: height - pad.b, stroke: '#8FA3C8', 'stroke-width': 1, 'stroke-dasharray': '3 3', visibility: 'hidden'});
    const dot = svg('circle', {r: 5, fill: '#0C1322', 'stroke-width': 2.5, visibility: 'hidden'});
    root.append(vline, dot);
    cursorNodes = {vline, dot};
    host.append(root);
    geometry = {x, y, pad, width, height, n};
    if (cursor >= points.length) cursor = points.length - 1;
    if (cursor >= 0) place(cursor);
  }

  function hideTip() {
    show(tip, false);
    if (cursorNodes) { cursorNodes.vline.setAttribute('visibility', 'hidden'); cursorNodes.dot.setAttribute('visibility', 'hidden'); }
  }
  function place(index) {
    if (!geometry || index < 0 || index >= points.length) return hideTip();
    cursor = index;
    const m = points[index];
    const px = geometry.x(m.index + 1), py = geometry.y(m.running);
    const {vline, dot} = cursorNodes;
    vline.setAttribute('x1', px); vline.setAttribute('x2', px); vline.setAttribute('visibility', 'visible');
    dot.setAttribute('cx', px); dot.setAttribute('cy', py);
    dot.setAttribute('stroke', (m.profit || 0) >= 0 ? '#3DDC97' : '#FF6B6B');
    dot.setAttribute('visibility', 'visible');
    // Tooltip content, all as text.
    const row = (label, value, toneValue) => {
      const dd = el('dd', {cls: 'num', text: value});
      if (toneValue !== undefined) tone(dd, toneValue);
      return [el('dt', {text: label}), dd];
    };
    const dl = el('dl');
    dl.append(...row('Profit', signed(m.profit), m.profit), ...row('Buy-in', amount(m.buy_in)), ...row('Cash-out', amount(m.cash_out)),
      ...row('Running', signed(m.running), m.running));
    tip.replaceChildren(el('div', {cls: 't-head', text: String(m.date || '')}),
      el('div', {cls: 't-num', text: 'Session ' + grouped.format(m.index + 1) + ' of ' + grouped.format(count)}),
      el('div', {cls: 't-loc', text: m.location ? String(m.location) : 'No location'}), dl);
    show(tip, true);
    const tw = tip.offsetWidth, th = tip.offsetHeight;
    let left = px + 14;
    if (left + tw > wrap.clientWidth - 4) left = px - tw - 14;
    let top = Math.min(Math.max(4, py - th / 2), wrap.clientHeight - th - 4);
    tip.style.left = Math.max(4, left) + 'px';
    tip.style.top = top + 'px';
  }
  host.addEventListener('mousemove', (e) => {
    if (!geometry) return;
    const rect = host.getBoundingClientRect();
    const step = (geometry.width - geometry.pad.l - geometry.pad.r) / geometry.n;
    const i = Math.round((e.clientX - rect.left - geometry.pad.l) / step) - 1;
    place(nearest(Math.min(count - 1, Math.max(0, i))));
  });
  host.addEventListener('mouseleave', () => { if (document.activeElement !== host) { cursor = -1; hideTip(); } });
  host.addEventListener('focus', () => { if (points.length && cursor < 0) place(points.length - 1); });
  host.addEventListener('blur', () => { cursor = -1; hideTip(); });
  host.addEventListener('keydown', (e) => {
    if (!points.length) return;
    const moves = {ArrowLeft: cursor - 1, ArrowRight: cursor + 1, Home: 0, End: points.length - 1,
      PageUp: cursor - 10, PageDown: cursor + 10};
    if (e.key in moves) {
      e.preventDefault();
      place(Math.min(points.length - 1, Math.max(0, moves[e.key])));
    } else if (e.key === 'Escape') {
      cursor = -1;
      hideTip();
    }
  });
  // A reduced series read for another width is read again for this one
  // (once the resizing has paused), so the line stays exact.
  let widthSerial = 0, widthTimer = null;
  function rereadForWidth() {
    if (points.length >= count || Math.abs(columns() - readColumns) < 8) return;
    clearTimeout(widthTimer);
    widthTimer = setTimeout(async () => {
      const serial = ++widthSerial, seriesFilter = filter;
      readStarted();
      try {
        const series = await api.get_chart_series(seriesFilter, columns());
        if (serial === widthSerial && seriesFilter === filter) take(series, seriesFilter);
      } catch (e) { /* the next load tries again */ } finally { readEnded(); }
    }, 250);
  }
  function take(series, seriesFilter) {
    count = series && isNum(series.count) ? series.count : 0;
    points = series && Array.isArray(series.points) ? series.points.filter((p) => p && isNum(p.index) && isNum(p.running)) : [];
    filter = seriesFilter;
    readColumns = columns();
    draw();
  }
  new ResizeObserver(() => { draw(); rereadForWidth(); }).observe(host);
  return {
    columns,
    update(series, seriesFilter) {
      widthSerial++;  // a width re-read still on its way is older than this
      cursor = -1;
      hideTip();
      take(series, seriesFilter);
    },
  };
})();
