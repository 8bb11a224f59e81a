// ---------- session list ----------
function typeBadge(type) {
  const t = String(type);
  return el('span', {cls: 'badge' + (t === 'Cash' ? ' cash' : t === 'Tournament' ? ' tournament' : ''), text: t, title: t});
}
const cell = (text, cls = 'r num') => el('td', {cls, text});
// The type, the stakes and game as a badge of their own ("1/2 NLH"), a
// marker that shows the note on hover (a long note is cut there; the dialog
// shows it whole) and the tags as chips.
const NOTE_HOVER_CHARACTERS = 600;
const LISTED_TAGS = 2;
function kindCell(r) {
  const parts = [typeBadge(r.type)];
  const game = r.game !== null && r.game !== undefined ? String(r.game) : '';
  const label = [stakesText(r), game].filter(Boolean).join(' ');
  if (label) parts.push(el('span', {cls: 'badge game', text: label, title: label, attrs: {'data-game': ''}}));
  if (typeof r.notes === 'string' && r.notes.trim() !== '') {
    const chars = Array.from(r.notes);
    const hover = chars.length > NOTE_HOVER_CHARACTERS ? chars.slice(0, NOTE_HOVER_CHARACTERS).join('') + '…' : r.notes;
    parts.push(el('span', {cls: 'note-mark', text: '✎', title: hover, attrs: {'aria-label': 'Note: ' + hover, role: 'img'}}));
  }
  const tags = typeof r.tags === 'string' ? r.tags.split(',').map((t) => t.trim()).filter(Boolean) : [];
  for (const tag of tags.slice(0, LISTED_TAGS)) parts.push(el('span', {cls: 'tag-chip', text: tag, title: tag, attrs: {'data-tag': tag}}));
  if (tags.length > LISTED_TAGS) {
    const rest = tags.slice(LISTED_TAGS).join(', ');
    parts.push(el('span', {cls: 'tag-chip more', text: '+' + (tags.length - LISTED_TAGS), title: rest}));
  }
  return parts;
}
function sessionRow(r, index) {
  const p = profitOf(r);
  // A record's amounts in its own currency (none named: the player's).
  const profitCell = cell(signedIn(p, r.currency));
  tone(profitCell, p);
  profitCell.style.fontWeight = '650';
  const edit = el('button', {cls: 'icon-btn edit', text: 'Edit', attrs: {type: 'button', 'aria-label': 'Edit session of ' + r.date}});
  const del = el('button', {cls: 'icon-btn del', text: 'Delete', attrs: {type: 'button', 'aria-label': 'Delete session of ' + r.date}});
  edit.addEventListener('click', () => openSessionDialog(r));
  del.addEventListener('click', () => openDeleteDialog(r));
  // The wallet on hover over the row's amounts: a column of its own would
  // crowd a narrow window.
  const row = el('tr', {title: walletChoice.walletLine(r.wallet), attrs: {'data-id': String(r.id), 'data-index': String(index)}}, [
    el('td', {cls: 'num', text: shortDate(r.date), title: shortDate(r.date)}),
    // All the tags on hover: a narrow window cuts the chips.
    el('td', {cls: 'kind', title: typeof r.tags === 'string' && r.tags ? 'Tags: ' + r.tags : ''}, kindCell(r)),
    el('td', {cls: 'loc', text: r.location || '', title: r.location || ''}),
    cell(amountIn(r.buy_in, r.currency)), cell(amountIn(r.cash_out, r.currency)), profitCell,
    cell(isNum(r.hours) ? String(r.hours) : '—'),
    cell(isNum(r.big_blind) ? amountIn(r.big_blind, r.currency) : '—'),
    cell(fieldText(r)),
    el('td', {cls: 'r'}, [el('div', {cls: 'row-actions'}, [edit, del])]),
  ]);
  row.addEventListener('dblclick', () => openSessionDialog(r));
  return row;
}
// A tournament's place in its field ("3rd of 120"), the field size alone
// without a place, "—" without either.
function ordinal(n) {
  const tens = n % 100, ones = n % 10;
  const suffix = tens >= 11 && tens <= 13 ? 'th' : ones === 1 ? 'st' : ones === 2 ? 'nd' : ones === 3 ? 'rd' : 'th';
  return grouped.format(n) + suffix;
}
function fieldText(r) {
  const field = isNum(r.field_size) ? grouped.format(r.field_size) : '';
  if (!isNum(r.finish_position)) return field || '—';
  return ordinal(r.finish_position) + (field ? ' of ' + field : '');
}
// "/" or Ctrl+F outside a text field puts the focus in the list's search
// (opening the Sessions view when the list is not shown).
document.addEventListener('keydown', (e) => {
  if (e.defaultPrevented || e.altKey || document.querySelector('dialog[open]')) return;
  const typing = /^(INPUT|SELECT|TEXTAREA)$/.test(document.activeElement && document.activeElement.tagName);
  const find = (e.ctrlKey || e.metaKey) && !e.shiftKey && e.key.toLowerCase() === 'f';
  if (!find && !(e.key === '/' && !typing && !e.ctrlKey && !e.metaKey)) return;
  e.preventDefault();
  if (views.current !== 'overview' && views.current !== 'sessions') views.choose('sessions');
  $('list-search').focus();
  $('list-search').select();
});
// A row whose stretch of the list is still being read, as tall as the others.
function loadingRow(index, height) {
  const row = el('tr', {cls: 'loading', attrs: {'data-index': String(index)}}, [el('td', {text: '…'})]);
  for (let i = 1; i < 10; i++) row.append(el('td'));
  row.style.height = height + 'px';
  return row;
}

// ---------- session list: only the rows in view are in the page ----------
// The list reads stretches of PAGE records as the view reaches them and
// keeps the last KEEP_PAGES it used; the rows in view plus OVERSCAN above and
// below are built, and two padding rows stand in for the rest, so the
// scrollbar is that of the whole list.
//
// Under a fast drag the view passes stretches quicker than they can be read,
// so reads wait for the view to slow down: a stretch is read once it has been
// wanted in two frames in a row, one read at a time, and the next read is
// chosen when the last one answers, from what is in view then. A stretch the
// view only passed through is never read. The total comes with the first
// stretch of a load; the further stretches are read without counting the
// whole list again.
const list = (() => {
  const PAGE = 200, OVERSCAN = 40, KEEP_PAGES = 8;
  const viewport = $('list-viewport'), body = $('session-body');
  let filter = null, total = 0, generation = 0, rowHeight = 41;
  let pages = new Map();     // stretch number → records, the least recently used first
  let reading = -1;          // the stretch being read, or -1
  let wantedBefore = new Set(); // stretches missing in the last frame
  let active = -1;           // the row chosen with the keyboard
  let frame = 0;
  // How the program orders and searches the list: the column, its direction
  // and the search text (null for the list's own order, newest first).
  const order = {sort: null, descending: false, search: ''};
  const listing = () => (order.sort || order.search
    ? Object.assign(order.sort ? {sort: order.sort, descending: order.descending} : {}, order.search ? {search: order.search} : {})
    : null);

  const headHeight = () => viewport.querySelector('thead').offsetHeight;
  const topRow = () => Math.floor(Math.max(0, viewport.scrollTop - headHeight()) / rowHeight);
  function rangeInView() {
    const top = Math.max(0, viewport.scrollTop - headHeight());
    // Past the end (the list just got shorter): the last rows until the scroll settles.
    const first = Math.max(0, Math.min(Math.floor(top / rowHeight), total - 1) - OVERSCAN);
    const last = Math.min(total - 1, Math.ceil((top + viewport.clientHeight) / rowHeight) + OVERSCAN);
    return {first, last};
  }
  const recordAt = (i) => { const p = pages.get(Math.floor(i / PAGE)); return p ? p[i % PAGE] : undefined; };
  // A stretch in use moves to the end of the cache's order.
  function touch(number) {
    const records = pages.get(number);
    pages.delete(number);
    pages.set(number, records);
  }
  function keep(number, records) {
    pages.delete(number);
    pages.set(number, records);
    for (const oldest of pages.keys()) {
      if (pages.size <= KEEP_PAGES) break;
      pages.delete(oldest);
    }
  }

  function readPage(number) {
    const gen = generation;
    reading = number;
    readStarted();
    api.get_sessions_page(filter, number * PAGE, PAGE, Object.assign(listing() || {}, {total: false})).then((answer) => {
      if (gen !== generation) return;  // the list was reloaded meanwhile
      const records = answer.records || [];
      keep(number, records);
      // Fewer records than the total promised: the log got shorter since the
      // count (a sync, another window); count again where the list stands.
      if (records.length < Math.min(PAGE, total - number * PAGE)) recount();
    }, (e) => { if (gen === generation) toast('Could not read the list: ' + errorText(e), 'error'); })
      .finally(() => { reading = -1; readEnded(); schedule(); });
  }
  // The missing stretches of the view, the one at its top first; reads the
  // first that was already missing in the last frame.
  function readWanted(first, last) {
    const missing = [];
    for (let p = Math.floor(first / PAGE); total > 0 && p <= Math.floor(last / PAGE); p++) {
      if (pages.has(p)) touch(p); else missing.push(p);
    }
    const here = Math.floor(Math.min(topRow(), Math.max(0, total - 1)) / PAGE);
    missing.sort((a, b) => Math.abs(a - here) - Math.abs(b - here));
    const settled = missing.filter((p) => wantedBefore.has(p));
    wantedBefore = new Set(missing);
    if (reading >= 0) return;  // its answer schedules the next frame
    if (settled.length) readPage(settled[0]);
    else if (missing.length) schedule();
  }

  function render() {
    frame = 0;
    const {first, last} = rangeInView();
    readWanted(first, last);
    // Rows still in range that show the same record stay where they are
    // (a focused button keeps its focus while the list scrolls); the others
    // leave, and the missing ones are built in order around them.
    const kept = new Set();
    for (const row of [...body.children]) {
      const i = Number(row.dataset.index);
      if (i >= first && i <= last && row.record === recordAt(i) && row.generation === generation) kept.add(i);
      else row.remove();
    }
    let after = body.firstElementChild;
    for (let i = first; i <= last; i++) {
      if (kept.has(i)) { after = after.nextElementSibling; continue; }
      const r = recordAt(i);
      const row = r ? sessionRow(r, i) : loadingRow(i, rowHeight);
      row.record = r;
      row.generation = generation;
      body.insertBefore(row, after);
    }
    for (const row of body.children) {
      const chosen = Number(row.dataset.index) === active;
      row.classList.toggle('active', chosen);
      if (chosen) row.setAttribute('aria-selected', 'true'); else row.removeAttribute('aria-selected');
    }
    $('list-pad-top').style.height = Math.max(0, first) * rowHeight + 'px';
    $('list-pad-bottom').style.height = Math.max(0, total - 1 - Math.max(last, first - 1)) * rowHeight + 'px';
    // Rows are drawn at one height; take the real one (fonts differ between systems).
    const sample = body.querySelector('tr:not(.loading)');
    const drawn = sample ? sample.getBoundingClientRect().height : 0;
    if (drawn > 0 && Math.abs(drawn - rowHeight) > 0.5) { rowHeight = drawn; schedule(); }
  }
  function schedule() { if (!frame) frame = requestAnimationFrame(render); }
  viewport.addEventListener('scroll', schedule, {passive: true});
  new ResizeObserver(schedule).observe(viewport);

  function caption() {
    const found = order.search ? ' found' : '';
    $('list-caption').textContent = total ? grouped.format(total) + (total === 1 ? ' session' : ' sessions') + found : '';
    const empty = $('list-empty');
    const reason = emptyReason();
    empty.textContent = reason === 'none' && order.search ? 'No sessions with “' + order.search + '” in their location, game, notes or tags.'
      : reason === 'none' ? 'No sessions yet. Add your first one with “Add session”.' : EMPTY_TEXT[reason];
    show(empty, total === 0);
  }

  // Column headers order the list: a first click sorts numbers and dates
  // largest first and texts A to Z, the next click turns the order round.
  const TEXT_COLUMNS = ['type', 'location'];
  const headers = [...viewport.querySelectorAll('th[data-sort]')];
  for (const th of headers) {
    // A header with a short form (data-short) shows it in a narrow window, the whole name on hover.
    const words = th.dataset.short ? [el('span', {cls: 'long', text: th.textContent}), el('span', {cls: 'short', text: th.dataset.short})]
      : [th.textContent];
    const button = el('button', {cls: 'sort', title: th.dataset.short ? th.textContent : '', attrs: {type: 'button'}}, words);
    th.replaceChildren(button);
    button.addEventListener('click', () => {
      const column = th.dataset.sort;
      if (order.sort === column) order.descending = !order.descending;
      else { order.sort = column; order.descending = !TEXT_COLUMNS.includes(column); }
      markSorted();
      reload();
    });
  }
  function markSorted() {
    for (const th of headers) {
      const sorted = order.sort === th.dataset.sort;
      if (sorted) th.setAttribute('aria-sort', order.descending ? 'descending' : 'ascending'); else th.removeAttribute('aria-sort');
    }
  }
  // The search reads the list again once typing pauses.
  const SEARCH_AFTER_MS = 250;
  let searchTimer = 0;
  $('list-search').addEventListener('input', (e) => {
    clearTimeout(searchTimer);
    searchTimer = setTimeout(() => {
      const text = e.target.value.trim();
      if (text === order.search) return;
      order.search = text;
      reload();
    }, SEARCH_AFTER_MS);
  });
  // The list alone read again with its count: from the top in the order now
  // chosen, or where it stands.
  let reloads = 0;
  function reload(fromTop = true) {
    const mine = ++reloads, gen = generation;  // a newer reload or load wins
    readStarted();
    self.readFirst(filter, fromTop).then((page) => { if (mine === reloads && gen === generation) self.show(filter, page, fromTop); },
      (e) => toast('Could not read the list: ' + errorText(e), 'error')).finally(readEnded);
  }
  const recount = () => reload(false);

  // Keyboard: arrows, Page Up/Down, Home/End choose a row; Enter edits it, Delete deletes it.
  function choose(index) {
    if (!total) return;
    active = Math.min(total - 1, Math.max(0, index));
    const top = headHeight() + active * rowHeight;
    if (top - headHeight() < viewport.scrollTop) viewport.scrollTop = top - headHeight();
    else if (top + rowHeight > viewport.scrollTop + viewport.clientHeight) viewport.scrollTop = top + rowHeight - viewport.clientHeight;
    schedule();
  }
  viewport.addEventListener('keydown', (e) => {
    if (e.target !== viewport || !total) return;
    const perView = Math.max(1, Math.floor((viewport.clientHeight - headHeight()) / rowHeight) - 1);
    const from = active < 0 ? Math.floor(viewport.scrollTop / rowHeight) - 1 : active;
    const moves = {ArrowDown: from + 1, ArrowUp: from - 1, PageDown: from + perView, PageUp: from - perView, Home: 0, End: total - 1};
    if (e.key in moves) { e.preventDefault(); choose(moves[e.key]); return; }
    const r = active >= 0 ? recordAt(active) : undefined;
    if (r && e.key === 'Enter') { e.preventDefault(); openSessionDialog(r); }
    if (r && e.key === 'Delete') { e.preventDefault(); openDeleteDialog(r); }
  });

  const self = {
    // The first stretch a load needs: the one at the top, or the one in view.
    readFirst(newFilter, fromTop) {
      const number = fromTop ? 0 : Math.floor(Math.min(topRow(), Math.max(0, total - 1)) / PAGE);
      return api.get_sessions_page(newFilter, number * PAGE, PAGE, listing()).then((answer) => ({number, answer}));
    },
    // Shows a loaded list: earlier stretches are forgotten (they may be stale).
    show(newFilter, {number, answer}, fromTop) {
      generation++;
      filter = newFilter;
      total = isNum(answer.total) ? answer.total : 0;
      pages = new Map([[number, answer.records || []]]);
      wantedBefore = new Set();
      if (fromTop) { viewport.scrollTop = 0; active = -1; }
      if (active >= total) active = total - 1;
      caption();
      render();
    },
    get total() { return total; },
  };
  return self;
})();
