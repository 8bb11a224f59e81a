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

// ---------- filters ----------
function syncFilterControls() {
  for (const b of $('type-filter').querySelectorAll('button')) b.setAttribute('aria-pressed', String(b.dataset.type === state.filter.type));
  $('location-filter').value = state.filter.location;
  $('game-filter').value = state.filter.game;
  $('tag-filter').value = state.filter.tag;
  $('stakes-filter').value = state.filter.stakes;
  $('from-filter').value = state.filter.start;
  $('to-filter').value = state.filter.end;
  for (const id of ['from-filter', 'to-filter']) $(id).parentNode.classList.toggle('empty', !$(id).value);
  show($('range-warning'), rangeBackwards());
  $('to-filter').setAttribute('aria-invalid', String(rangeBackwards()));
  show($('clear-filters'), filterActive());
  showFoldedCount();
}
// "More filters" opens and closes the folded ones; while closed it says how
// many of them are in use, so that no filter works unseen.
function showFoldedCount() {
  const f = state.filter;
  const used = [f.stakes, f.location, f.tag, $('period-compare').value].filter(Boolean).length;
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
$('from-filter').addEventListener('change', (e) => setFilter({start: e.target.value}));
$('to-filter').addEventListener('change', (e) => setFilter({end: e.target.value}));
// Typing a date part by part fills the field before it is whole.
for (const id of ['from-filter', 'to-filter']) $(id).addEventListener('input', (e) => e.target.parentNode.classList.toggle('empty', !e.target.value));
$('clear-filters').addEventListener('click', () => setFilter({type: 'All', game: '', stakes: '', location: '', start: '', end: '', tag: ''}));
$('period-compare').addEventListener('change', showFoldedCount);
