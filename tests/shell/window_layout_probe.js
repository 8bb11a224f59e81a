// Run in the real window's page by window_layout_test.sh (the body of an
// async function; the test puts `const WANT = {width, height};` before it).
// Goes through the views as a player would and answers, as JSON, the window's
// size and what is cut or crowded there: amount axes with cents or cut at
// their edge, figures and headings wider than their boxes, the balance chart
// without its dates, the list's Field column under the row buttons, the
// running timer without its Buy-in label or pushing the top bar out, the
// session dialog's game filled from stakes typed key by key.
const problems = [];
const until = async (what, ready, ms = 30000) => {
  const end = Date.now() + ms;
  while (!ready()) {
    if (Date.now() > end) throw new Error('timed out waiting for ' + what);
    await new Promise((resolve) => setTimeout(resolve, 50));
  }
};
const $ = (selector) => document.querySelector(selector);
const shown = (node) => node !== null && node.offsetParent !== null;

// Texts wider than their box by any fraction of a pixel.
function cut(where, selector) {
  for (const n of document.querySelectorAll(selector)) {
    if (!shown(n)) continue;
    const range = document.createRange();
    range.selectNodeContents(n);
    const style = getComputedStyle(n);
    const sides = ['paddingLeft', 'paddingRight', 'borderLeftWidth', 'borderRightWidth'].reduce((sum, k) => sum + parseFloat(style[k]), 0);
    if (n.scrollWidth > n.clientWidth || range.getBoundingClientRect().width > n.getBoundingClientRect().width - sides + 0.01) {
      problems.push(`${where}: "${n.textContent.trim()}" is cut`);
    }
  }
}
// The amount labels of a chart: whole or k/M, and inside the drawing.
const AXIS_LABEL = /^−?(0|[1-9]\d{0,2}(,\d{3})*|\d+(\.\d+)?[kM])$/;
function axis(where, selector) {
  const root = $(selector);
  if (!root) return problems.push(`${where}: no chart`);
  const frame = root.getBoundingClientRect();
  const labels = [...root.querySelectorAll('text[text-anchor="end"]')]
    .filter((t) => Number(t.getAttribute('x')) < root.viewBox.baseVal.width / 3);
  if (labels.length < 2) problems.push(`${where}: ${labels.length} amount labels`);
  for (const t of labels) {
    if (!AXIS_LABEL.test(t.textContent)) problems.push(`${where}: axis label "${t.textContent}" is not whole or k/M`);
    if (t.getBoundingClientRect().left < frame.left - 0.5) problems.push(`${where}: axis label "${t.textContent}" is cut at the edge`);
  }
}
async function open(view, ready) {
  $('#view-tab-' + view).click();
  await until(view, ready);
  await new Promise((resolve) => requestAnimationFrame(() => requestAnimationFrame(resolve)));
}

await until(`a window of ${WANT.width}×${WANT.height}`, () => innerWidth === WANT.width && innerHeight === WANT.height);
await until('the figures', () => $('#total-profit').textContent !== '—');

await open('overview', () => $('#chart svg') !== null);
axis('Running profit', '#chart svg');

await open('reports', () => $('#reports').dataset.state === 'ready');
axis('Net by month', '#rep-chart svg');
cut('Reports', '.rep-totals dt, .rep-totals dd, .rep-kv dt, .rep-kv dd');

await open('bankroll', () => $('#ledger-chart svg') !== null && $('.wallet-card') !== null);
axis('Balance over time', '#ledger-chart svg');
const dates = document.querySelectorAll('#ledger-chart text.ledger-date').length;
if (dates < 2) problems.push(`Balance over time: ${dates} date labels`);
cut('Wallets', '.wallet-card .big');

await open('insights', () => $('#ins-months svg') !== null);
axis('Profit by month', '#ins-months svg');
cut('Insights', '#insights .kv dt, #insights .kv dd');
for (const table of document.querySelectorAll('#insights .ins-table')) {
  if (!shown(table)) continue;
  const box = table.closest('.ins-scroll') || table.closest('.ins-box');
  const inner = box.getBoundingClientRect().right - parseFloat(getComputedStyle(box).paddingRight);
  if (table.getBoundingClientRect().right > inner + 0.5 || box.scrollWidth > box.clientWidth) problems.push(`Insights: the table ${table.id} runs past its box`);
}

await open('sessions', () => $('#session-body tr td:nth-child(9)') !== null);
cut('Sessions', '.sessions th .sort');
const field = $('th[data-sort="field_size"]').getBoundingClientRect();
const buttons = $('.sessions th.actions').getBoundingClientRect();
if (field.right > buttons.left + 0.5) problems.push(`Sessions: the Field column (to ${field.right}) is under the row buttons (from ${buttons.left})`);

// Stakes typed key by key into the session dialog: the game is the whole word
// once typing stops, and the blinds are filled in.
$('#add-btn').click();
await until('the session dialog', () => $('#session-dialog').open);
$('#f-type').value = 'Cash';
$('#f-type').dispatchEvent(new Event('change', {bubbles: true}));
const stakesBox = $('#f-stakes');
stakesBox.value = '';
for (const key of '1/2 NLH') {
  stakesBox.value += key;
  stakesBox.dispatchEvent(new InputEvent('input', {bubbles: true, data: key, inputType: 'insertText'}));
}
if ($('#f-game').value !== 'NLH') problems.push(`Session dialog: stakes typed key by key leave the game "${$('#f-game').value}"`);
if ($('#f-big-blind').value !== '2') problems.push(`Session dialog: stakes typed key by key leave the big blind "${$('#f-big-blind').value}"`);
$('#session-dialog').close();

// The timer, running: its buy-in keeps its label, the top bar stays on one line in the window.
$('#live-start').click();
await until('the timer\'s dialog', () => $('#live-dialog').open);
$('#live-start-buy-in').value = '1500';
$('#live-go').click();
await until('the running timer', () => shown($('#live-bar')));
if (!shown($('#live-bar .live-label'))) problems.push('Timer: the buy-in has no label');
const bar = [...$('header.top').children].filter((n) => shown(n) && !n.classList.contains('spacer')).map((n) => n.getBoundingClientRect());
for (let i = 0; i < bar.length; i++) {
  if (bar[i].right > innerWidth + 0.5) problems.push(`Top bar: item ${i + 1} leaves the window`);
  if (i > 0 && bar[i].left < bar[i - 1].right) problems.push(`Top bar: items ${i} and ${i + 1} overlap`);
}
cut('Top bar', '#live-bar .live-label, #account-who, #live-elapsed');

return JSON.stringify({width: innerWidth, height: innerHeight, problems});
