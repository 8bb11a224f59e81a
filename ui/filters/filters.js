// ---------- games ----------
// The dialog suggests the usual games and every game already used (a short
// list the program reads from its index); the filter offers the used ones.
const USUAL_GAMES = ['NLH', 'PLO', 'PLO5', 'Mixed', 'Stud', 'Razz'];
function renderGames(games) {
  state.games = Array.isArray(games) ? games.map(String) : [];
  const select = $('game-filter');
  const chosen = state.filter.game;
  select.replaceChildren(el('option', {text: 'Any game', attrs: {value: ''}}));
  const names = state.games.slice();
  if (chosen && !names.includes(chosen)) names.push(chosen);
  for (const name of names) {
    const option = el('option', {text: name, title: name});
    option.value = name;
    select.append(option);
  }
  select.value = chosen;
  select.title = chosen || 'Any game';
  const suggestions = USUAL_GAMES.concat(state.games.filter((g) => !USUAL_GAMES.includes(g)));
  $('game-list').replaceChildren(...suggestions.map((name) => { const o = el('option'); o.value = name; return o; }));
}

// ---------- tags ----------
// The tags in use, most used first: the filter's choices and the dialog's suggestions.
function renderTags(tags) {
  state.tags = Array.isArray(tags) ? tags.map(String) : [];
  const select = $('tag-filter');
  const chosen = state.filter.tag;
  select.replaceChildren(el('option', {text: 'Any tag', attrs: {value: ''}}));
  const names = state.tags.slice();
  if (chosen && !names.includes(chosen)) names.push(chosen);
  for (const name of names) {
    const option = el('option', {text: name, title: name});
    option.value = name;
    select.append(option);
  }
  select.value = chosen;
  select.title = chosen || 'Any tag';
}

// ---------- filters ----------
function syncFilterControls() {
  for (const b of $('type-filter').querySelectorAll('button')) b.setAttribute('aria-pressed', String(b.dataset.type === state.filter.type));
  $('location-filter').value = state.filter.location;
  $('game-filter').value = state.filter.game;
  $('tag-filter').value = state.filter.tag;
  $('from-filter').value = state.filter.start;
  $('to-filter').value = state.filter.end;
  for (const id of ['from-filter', 'to-filter']) $(id).parentNode.classList.toggle('empty', !$(id).value);
  show($('range-warning'), rangeBackwards());
  $('to-filter').setAttribute('aria-invalid', String(rangeBackwards()));
  show($('clear-filters'), filterActive());
}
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
$('tag-filter').addEventListener('change', (e) => {
  e.target.title = e.target.value || 'Any tag';
  setFilter({tag: e.target.value});
});
$('from-filter').addEventListener('change', (e) => setFilter({start: e.target.value}));
$('to-filter').addEventListener('change', (e) => setFilter({end: e.target.value}));
// Typing a date part by part fills the field before it is whole.
for (const id of ['from-filter', 'to-filter']) $(id).addEventListener('input', (e) => e.target.parentNode.classList.toggle('empty', !e.target.value));
$('clear-filters').addEventListener('click', () => setFilter({type: 'All', game: '', location: '', start: '', end: '', tag: ''}));
