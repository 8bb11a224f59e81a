// ---------- views ----------
// The page shows one view at a time under the filters, chosen in the view
// switch. An element belongs to the views its data-views names (one or more,
// space-separated); an element naming none (the filter bar) is always shown.
// A new view is one entry here plus its markup with data-views="<name>".
const VIEWS = [
  {name: 'overview', label: 'Overview'},
  {name: 'sessions', label: 'Sessions'},
  {name: 'insights', label: 'Insights'},
  {name: 'reports', label: 'Reports'},
  {name: 'currencies', label: 'Currencies'},
  {name: 'bankroll', label: 'Bankroll'},
];
const views = (() => {
  const bar = $('view-switch');
  let current = VIEWS[0].name;
  // What a view does each time it is shown (a view that reads its figures
  // only when it is looked at); parts loaded later register theirs.
  const shownHooks = new Map();
  const buttons = VIEWS.map((view) => {
    const button = el('button', {text: view.label, attrs: {type: 'button', role: 'tab', 'data-view': view.name, id: 'view-tab-' + view.name}});
    button.addEventListener('click', () => choose(view.name));
    return button;
  });
  bar.append(...buttons);
  function choose(name) {
    if (!VIEWS.some((v) => v.name === name)) return;
    current = name;
    for (const node of document.querySelectorAll('[data-views]')) show(node, node.dataset.views.split(/\s+/).includes(name));
    for (const button of buttons) {
      const chosen = button.dataset.view === name;
      button.setAttribute('aria-selected', String(chosen));
      button.tabIndex = chosen ? 0 : -1;
    }
    document.body.dataset.view = name;
    const hook = shownHooks.get(name);
    if (hook) hook();
  }
  const onShow = (name, hook) => { shownHooks.set(name, hook); };
  // Arrow keys move along the switch, as in any row of tabs.
  bar.addEventListener('keydown', (e) => {
    const at = VIEWS.findIndex((v) => v.name === current);
    const step = e.key === 'ArrowRight' ? 1 : e.key === 'ArrowLeft' ? -1 : 0;
    if (!step) return;
    e.preventDefault();
    const next = VIEWS[(at + step + VIEWS.length) % VIEWS.length].name;
    choose(next);
    $('view-tab-' + next).focus();
  });
  choose(current);
  return {choose, onShow, get current() { return current; }};
})();
