// ---------- choices of a filter ----------
// A filter's select: "any" first, then the names in use; the chosen one stays
// offered even when no live session uses it any more.
function fillFilterChoices(select, anyText, names, chosen) {
  select.replaceChildren(el('option', {text: anyText, attrs: {value: ''}}));
  const offered = names.slice();
  if (chosen && !offered.includes(chosen)) offered.push(chosen);
  for (const name of offered) {
    const option = el('option', {text: name, title: name});
    option.value = name;
    select.append(option);
  }
  select.value = chosen;
  select.title = chosen || anyText;
}

// ---------- games ----------
// The dialog suggests the usual games and every game already used (a short
// list the program reads from its index); the filter offers the used ones.
const USUAL_GAMES = ['NLH', 'PLO', 'PLO5', 'Mixed', 'Stud', 'Razz'];
function renderGames(games) {
  state.games = Array.isArray(games) ? games.map(String) : [];
  fillFilterChoices($('game-filter'), 'Any game', state.games, state.filter.game);
  const suggestions = USUAL_GAMES.concat(state.games.filter((g) => !USUAL_GAMES.includes(g)));
  $('game-list').replaceChildren(...suggestions.map((name) => { const o = el('option'); o.value = name; return o; }));
}

// ---------- tags ----------
// The tags in use, most used first: the filter's choices and the dialog's suggestions.
function renderTags(tags) {
  state.tags = Array.isArray(tags) ? tags.map(String) : [];
  fillFilterChoices($('tag-filter'), 'Any tag', state.tags, state.filter.tag);
}

// ---------- stakes ----------
// The cash stakes of the log ("1/2", "2/5"), most played first.
function renderStakes(stakes) {
  state.stakes = Array.isArray(stakes) ? stakes.map(String) : [];
  fillFilterChoices($('stakes-filter'), 'Any stakes', state.stakes, state.filter.stakes);
}

// ---------- dates of the filter ----------
// The order the player writes day, month and year in, from their locale
// (en-US: month, day, year), and an example of it ("02/01/2024").
const DATE_PARTS = new Intl.DateTimeFormat(undefined, {year: 'numeric', month: '2-digit', day: '2-digit'})
  .formatToParts(new Date(2001, 10, 22)).map((p) => p.type).filter((t) => t === 'day' || t === 'month' || t === 'year');
const DATE_EXAMPLE = new Intl.DateTimeFormat(undefined, {year: 'numeric', month: '2-digit', day: '2-digit'}).format(new Date(2024, 1, 1));
// A focused empty From or To shows how the player writes a date.
for (const id of ['from-filter', 'to-filter']) $(id).placeholder = DATE_EXAMPLE;
// A date as typed, as YYYY-MM-DD, or null: "2024-02-01", the player's own
// numeric order ("2/1/2024", "01.02.2024" where day comes first), "Feb 1, 2024",
// "1 Feb 2024". A two-digit year (00-69: 20xx) only when `wholeYear` is false.
function readTypedDate(text, wholeYear) {
  const t = String(text).trim();
  const month = (name) => MONTHS.findIndex((m) => m.toLowerCase() === name.slice(0, 3).toLowerCase()) + 1;
  let y, mo, d, m;
  if ((m = /^(\d{4})[-/.](\d{1,2})[-/.](\d{1,2})$/.exec(t))) [y, mo, d] = [m[1], m[2], m[3]];
  else if ((m = /^(\d{1,2})[-/.](\d{1,2})[-/.](\d{4}|\d{2})$/.exec(t))) {
    const dayFirst = DATE_PARTS.indexOf('day') < DATE_PARTS.indexOf('month');
    [d, mo, y] = dayFirst ? [m[1], m[2], m[3]] : [m[2], m[1], m[3]];
  } else if ((m = /^([A-Za-z]{3,})\.?\s+(\d{1,2}),?\s+(\d{4}|\d{2})$/.exec(t))) [mo, d, y] = [month(m[1]), m[2], m[3]];
  else if ((m = /^(\d{1,2})\.?\s+([A-Za-z]{3,})\.?,?\s+(\d{4}|\d{2})$/.exec(t))) [d, mo, y] = [m[1], month(m[2]), m[3]];
  else return null;
  if (String(y).length === 2) {
    if (wholeYear) return null;
    y = Number(y) + (Number(y) < 70 ? 2000 : 1900);
  }
  [y, mo, d] = [Number(y), Number(mo), Number(d)];
  const day = new Date(Date.UTC(y, mo - 1, d));
  if (!mo || y < 1 || day.getUTCFullYear() !== y || day.getUTCMonth() !== mo - 1 || day.getUTCDate() !== d) return null;
  const pad = (n) => String(n).padStart(2, '0');
  return String(y).padStart(4, '0') + '-' + pad(mo) + '-' + pad(d);
}
// Shows a filter date in the page's style, unless the field already holds
// that date as the player typed it (or the player is typing in it).
function showFilterDate(input, iso) {
  const typed = input.value.trim();
  if (iso && typed && readTypedDate(typed, false) === iso) return;
  if (!iso && document.activeElement === input) return;
  input.value = iso ? shortDate(iso) : '';
  input.removeAttribute('aria-invalid');
  show($('date-warning'), false);
}

// ---------- filters ----------
function syncFilterControls() {
  for (const b of $('type-filter').querySelectorAll('button')) b.setAttribute('aria-pressed', String(b.dataset.type === state.filter.type));
  $('location-filter').value = state.filter.location;
  $('game-filter').value = state.filter.game;
  $('tag-filter').value = state.filter.tag;
  $('stakes-filter').value = state.filter.stakes;
  showFilterDate($('from-filter'), state.filter.start);
  showFilterDate($('to-filter'), state.filter.end);
  for (const id of ['from-filter', 'to-filter']) $(id).parentNode.classList.toggle('empty', !$(id).value);
  show($('range-warning'), rangeBackwards());
  $('to-filter').setAttribute('aria-invalid', String(rangeBackwards()));
  show($('clear-filters'), filterActive());
  showFoldedCount();
}
// "More filters" opens and closes the folded ones; while closed it says how
// many of those hidden are in use, so that no filter works unseen.
function showFoldedCount() {
  const f = state.filter;
  const folded = (id) => $(id).closest('.filter-more, #periods').offsetParent === null;
  const used = [['stakes-filter', f.stakes], ['location-filter', f.location], ['tag-filter', f.tag],
    ['period-compare', $('period-compare').value]].filter(([id, value]) => value && folded(id)).length;
  const open = document.documentElement.classList.contains('more-filters-open');
  $('more-filters').textContent = open ? 'Fewer filters' : used ? 'More filters · ' + used : 'More filters';
  $('more-filters').setAttribute('aria-expanded', String(open));
}
$('more-filters').addEventListener('click', () => {
  document.documentElement.classList.toggle('more-filters-open');
  showFoldedCount();
});
function setFilter(change) {
  Object.assign(state.filter, change);
  syncFilterControls();
  refresh({fromTop: true});
}
const setLocationFilter = (name) => setFilter({location: name});
for (const b of $('type-filter').querySelectorAll('button')) b.addEventListener('click', () => setFilter({type: b.dataset.type}));
$('location-filter').addEventListener('change', (e) => {
  e.target.title = e.target.value || 'All locations';
  setFilter({location: e.target.value});
});
$('game-filter').addEventListener('change', (e) => {
  e.target.title = e.target.value || 'Any game';
  setFilter({game: e.target.value});
});
$('stakes-filter').addEventListener('change', (e) => {
  e.target.title = e.target.value || 'Any stakes';
  setFilter({stakes: e.target.value});
});
$('tag-filter').addEventListener('change', (e) => {
  e.target.title = e.target.value || 'Any tag';
  setFilter({tag: e.target.value});
});
// From and To read a date as the player types it (see readTypedDate): a
// whole date with its four-digit year filters at once; leaving the field (or
// Enter) takes a two-digit year too, and empties the filter when the field is
// empty. What was typed stays in the field as typed; a text that is no date
// is marked and said, and filters nothing.
function dateTyped(input, member, leaving) {
  const text = input.value.trim();
  input.parentNode.classList.toggle('empty', !text);
  const iso = text ? readTypedDate(text, !leaving) : '';
  const unread = text !== '' && iso === null;
  input.setAttribute('aria-invalid', String(unread && leaving));
  $('date-warning').textContent = unread && leaving ? 'Cannot read “' + text + '” as a date: write it like ' + DATE_EXAMPLE + ' or Feb 1, 2024.' : '';
  show($('date-warning'), unread && leaving);
  if (iso !== null && iso !== state.filter[member]) setFilter({[member]: iso});
}
for (const [id, member] of [['from-filter', 'start'], ['to-filter', 'end']]) {
  const input = $(id);
  input.addEventListener('input', () => dateTyped(input, member, false));
  input.addEventListener('change', () => dateTyped(input, member, true));
  input.addEventListener('keydown', (e) => { if (e.key === 'Enter') dateTyped(input, member, true); });
}
$('clear-filters').addEventListener('click', () => setFilter({type: 'All', game: '', stakes: '', location: '', start: '', end: '', tag: ''}));
$('period-compare').addEventListener('change', showFoldedCount);
// The folded set changes with the window's width.
for (const width of [1365, 1179]) matchMedia('(max-width: ' + width + 'px)').addEventListener('change', showFoldedCount);
