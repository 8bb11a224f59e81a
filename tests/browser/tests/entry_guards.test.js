// Entry that never saves the wrong thing without a word, one bankroll, and
// figures that say what they are: amounts that could be misread said under
// their field before saving (and refused when impossible), the ledger entry
// dialog's warnings and its question before deleting, today's balances
// without later entries, the Overview's card following the ledger, one
// meaning for "Net" and "Hourly" in every view, and the risk of ruin saying
// what it covers. Screenshots of each at both window sizes.
'use strict';
const {describe, test, before, after, afterEach} = require('node:test');
const assert = require('node:assert/strict');
const {open} = require('../support/harness');
const expect = require('../support/expect');
const {addWallet, addEntry} = require('../support/ledger');

const SIZES = [[1280, 820], [960, 640]];
async function screenshots(s, name) {
  for (const [width, height] of SIZES) {
    await s.page.setViewportSize({width, height});
    await s.screenshot(`entry-${name}-${width}x${height}.png`);
  }
  await s.page.setViewportSize({width: 1280, height: 820});
}
const note = (page, id) => page.evaluate((i) => {
  const n = document.getElementById(i + '-note');
  return n ? n.textContent : '';
}, id);
// A date `days` from the page's today.
const dayFromToday = (page, days) => page.evaluate((d) => {
  const t = new Date();
  t.setDate(t.getDate() + d);
  return t.getFullYear() + '-' + String(t.getMonth() + 1).padStart(2, '0') + '-' + String(t.getDate()).padStart(2, '0');
}, days);
// "+1,234.50/h" → 1234.5
const number = (text) => Number(String(text).replace(/\u2212/g, '-').replace(/[^0-9.-]/g, ''));

describe('amounts that could be misread', () => {
  let s;
  before(async () => { s = await open(); await s.load(); });
  after(async () => { await s.close(); });
  afterEach(() => assert.deepEqual(s.problems, [], 'no console errors'));

  test('digits grouped wrongly are refused with what they likely meant; an ambiguous amount says how it reads', async () => {
    const {page} = s;
    await page.click('#add-btn');
    await page.fill('#f-date', '2024-05-01');
    await page.fill('#f-buy-in', '100');
    await page.fill('#f-cash-out', '$1,2000');
    await page.waitForFunction(() => document.querySelector('#f-cash-out-note').textContent.startsWith('Did you mean'));
    assert.equal(await note(page, 'f-cash-out'), 'Did you mean 12,000?');
    await screenshots(s, 'grouping');
    await page.click('#session-save');
    await expect.text(page, '#f-cash-out-note', 'Cash-out "$1,2000" does not group its digits by three. Did you mean 12,000?');
    assert.equal(await page.getAttribute('#f-cash-out', 'aria-invalid'), 'true');
    assert.equal((await s.call('get_sessions', null)).length, 0, 'nothing saved');
    await expect.text(page, '#f-cash-out-action', 'Use 12,000');
    await page.click('#f-cash-out-action');
    assert.equal(await page.inputValue('#f-cash-out'), '12,000');
    await expect.text(page, '#f-preview', 'Profit +11,900');

    // "1.000" reads both ways: the player's style decides, and the note says so.
    await page.fill('#f-cash-out', '1.000');
    await expect.text(page, '#f-cash-out-note', 'Read as 1, not 1,000.');
    await expect.text(page, '#f-preview', 'Profit −99');
    await expect.text(page, '#f-cash-out-action', 'I write 1.234,56');
    await screenshots(s, 'ambiguous');
    await page.click('#f-cash-out-action');
    await expect.text(page, '#f-cash-out-note', 'Read as 1,000, not 1.');
    await expect.text(page, '#f-preview', 'Profit +900');
    await page.click('#session-save');
    await expect.visible(page, '#session-dialog', false);
    const [record] = await s.call('get_sessions', null);
    assert.equal(record.cash_out, 1000);
    assert.deepEqual(await s.call('set_number_style', '1,234.56'), {ok: true, number_style: '1,234.56'});
  });

  test('a cash-out below zero is refused; an empty one offers 0 (busted)', async () => {
    const {page} = s;
    await page.reload();
    await s.load();
    await page.click('#add-btn');
    await page.fill('#f-date', '2024-05-02');
    await page.fill('#f-buy-in', '100');
    assert.equal(await page.isVisible('#f-busted'), true, 'offered while the cash-out is empty');
    await page.fill('#f-cash-out', '-50');
    await expect.text(page, '#f-cash-out-note', 'A cash-out can\'t be below 0.');
    assert.equal(await page.isVisible('#f-busted'), false);
    await page.click('#session-save');
    await expect.text(page, '#f-cash-out-note', 'Cash-out must not be negative.');
    await page.fill('#f-cash-out', '');
    await screenshots(s, 'busted');
    await page.click('#f-busted');
    assert.equal(await page.inputValue('#f-cash-out'), '0');
    await expect.text(page, '#f-preview', 'Profit −100');
    await page.click('#session-save');
    await expect.visible(page, '#session-dialog', false);
    const records = await s.call('get_sessions', null);
    assert.deepEqual(records.map((r) => r.cash_out), [0, 1000]);
  });
});

describe('the ledger entry dialog and today\'s balances', () => {
  let s;
  before(async () => { s = await open(); await s.load(); });
  after(async () => { await s.close(); });
  afterEach(() => assert.deepEqual(s.problems, [], 'no console errors'));

  test('a wallet left below zero and a date after today are warned about, then saved', async () => {
    const {page} = s;
    await page.click('#view-tab-bankroll');
    await addWallet(page, 'Cage', 'cash');
    await addEntry(page, {kind: 'deposit', wallet: 'Cage', date: '2024-05-01', amount: '100'});
    await page.click('#entry-add');
    await page.selectOption('#e-kind', 'withdrawal');
    await page.fill('#e-amount', '500');
    await expect.text(page, '#entry-warn', 'This leaves Cage at −400: it holds 100 today.');
    await expect.text(page, '#entry-save', 'Save anyway');
    await screenshots(s, 'ledger-below-zero');
    await page.fill('#e-amount', '50');
    await expect.visible(page, '#entry-warn', false);
    await expect.text(page, '#entry-save', 'Save');
    // An amount that reads both ways is said as it is read.
    await page.fill('#e-amount', '1.000');
    await expect.text(page, '#entry-warn', 'Read as 1, not 1,000.');
    await page.fill('#e-amount', '500');
    await page.click('#entry-save');
    await expect.visible(page, '#entry-dialog', false);
    await expect.text(page, '.wallet-card.total .big', '−400');

    const later = await dayFromToday(page, 60);
    await page.click('#entry-add');
    await page.fill('#e-date', later);
    await page.fill('#e-amount', '5000');
    await expect.text(page, '#entry-warn', `This entry is dated after today: it counts from ${later}, not in today's balances.`);
    await page.click('#entry-save');
    await expect.visible(page, '#entry-dialog', false);
    // Today's balances leave it out and say so.
    await expect.text(page, '#ledger-later', '1 entry is dated after today and not counted in these balances yet.');
    await expect.text(page, '.wallet-card.total .big', '−400');
    assert.equal((await s.call('get_balances', null)).total, 4600, 'all of it, without a day');
    await screenshots(s, 'ledger-later');
  });

  test('a refusal goes once the field changes; Delete asks first', async () => {
    const {page} = s;
    await page.click('#entry-add');
    await page.fill('#e-amount', 'lots');
    await page.click('#entry-save');
    await expect.visible(page, '#entry-error');
    await page.fill('#e-amount', '25');
    await expect.visible(page, '#entry-error', false);
    await page.click('#entry-dialog [data-close]');

    const before = (await s.call('get_ledger_entries', null)).total;
    await page.click('#ledger-table tbody tr:last-child');
    await page.click('#entry-delete');
    await expect.visible(page, '#entry-delete-ask');
    assert.match(await page.textContent('#entry-delete-text'), /^Delete this entry\? .*Deposit · \+100 · Cage$/);
    assert.equal(await page.evaluate(() => document.activeElement.id), 'entry-delete-keep', 'keeping it is the default');
    await screenshots(s, 'ledger-delete');
    await page.click('#entry-delete-keep');
    await expect.visible(page, '#entry-delete-ask', false);
    assert.equal((await s.call('get_ledger_entries', null)).total, before, 'nothing deleted yet');
    await page.click('#entry-delete');
    await page.click('#entry-delete-go');
    await expect.visible(page, '#entry-dialog', false);
    assert.equal((await s.call('get_ledger_entries', null)).total, before - 1);
  });
});

describe('one bankroll', () => {
  let s;
  before(async () => { s = await open(); await s.load(); });
  after(async () => { await s.close(); });
  afterEach(() => assert.deepEqual(s.problems, [], 'no console errors'));

  test('the hand-set figure only while the ledger is empty; then the ledger total, leading to the Bankroll view', async () => {
    const {page} = s;
    assert.equal((await s.call('add_session', {type: 'Cash', buy_in: 562, cash_out: 100, date: '2024-05-01'})).ok, true);
    assert.equal((await s.call('set_bankroll', 5000)).ok, true);
    await page.reload();
    await s.load();
    await expect.text(page, '#bankroll-amount', '5,000');
    await page.click('#view-tab-bankroll');
    // An empty ledger is no bankroll: its total is the sessions' result.
    await expect.text(page, '.wallet-card.total h3', 'Results so far');
    await expect.text(page, '.wallet-card.total .big', '−462');
    await screenshots(s, 'bankroll-empty');

    await addWallet(page, 'Stars', 'online');
    await addEntry(page, {kind: 'deposit', wallet: 'Stars', date: '2024-05-02', amount: '2,000'});
    await expect.text(page, '.wallet-card.total h3', 'Total');
    await page.click('#view-tab-overview');
    await expect.text(page, '#bankroll-amount', '1,538');
    await expect.text(page, '#bankroll-date', 'Ledger total · 1 entry');
    await screenshots(s, 'overview-ledger');
    await page.click('#bankroll-edit');
    await page.waitForFunction(() => document.body.dataset.view === 'bankroll');
    assert.equal(await page.isVisible('#bankroll-form'), false, 'no hand-set figure to edit');
    // After a reload too, from the page's own load.
    await page.reload();
    await s.load();
    await expect.text(page, '#bankroll-amount', '1,538');
  });
});

describe('one meaning per word', () => {
  let s;
  before(async () => { s = await open(); await s.load(); });
  after(async () => { await s.close(); });
  afterEach(() => assert.deepEqual(s.problems, [], 'no console errors'));

  // Every figure a view labels with one of these words, where it stands for
  // the whole log: the cards' and boxes' terms, and the table rows of the one
  // location, year, month, game and stake the log has.
  const WORDS = ['Net', 'Net after expenses', 'Hourly'];
  const labelled = (page) => page.evaluate((words) => {
    const seen = (n) => n.offsetParent !== null;
    const found = [];
    for (const dt of document.querySelectorAll('dt')) {
      const dd = dt.nextElementSibling;
      if (seen(dt) && dd && words.includes(dt.textContent.trim())) found.push({word: dt.textContent.trim(), text: dd.textContent, where: dd.id || dt.textContent});
    }
    for (const table of document.querySelectorAll('table')) {
      if (!seen(table) || !table.tHead) continue;
      const heads = Array.from(table.tHead.rows[0].cells, (c) => c.textContent.trim());
      for (const row of table.tBodies[0].rows) {
        const key = row.cells[0].textContent.trim();
        if (!['Aria', '2024', 'March', 'Mar 2024', 'Year 2024', 'NLH', '2'].includes(key)) continue;
        heads.forEach((head, i) => {
          if (words.includes(head)) found.push({word: head, text: row.cells[i].textContent, where: table.id + ' ' + key});
        });
      }
    }
    return found;
  }, WORDS);

  test('Net is after expenses and Hourly the cash games\' in every view', async () => {
    const {page} = s;
    // Profit 200 − 50 − 50 = 100, expenses 30: net 70. Cash 150 in 6 hours: 25 an hour
    // (all games: 100 in 11 hours, 9.09).
    const sessions = [
      {type: 'Cash', buy_in: 100, cash_out: 300, hours: 4, big_blind: 2, expenses: 20, date: '2024-03-01'},
      {type: 'Cash', buy_in: 100, cash_out: 50, hours: 2, big_blind: 2, expenses: 10, date: '2024-03-02'},
      {type: 'Tournament', buy_in: 50, cash_out: 0, hours: 5, date: '2024-03-03'},
    ];
    for (const fields of sessions)
      assert.equal((await s.call('add_session', {...fields, location: 'Aria', game: 'NLH'})).ok, true);
    await page.reload();
    await s.load();
    const all = [];
    all.push(...await labelled(page));
    await page.click('#view-tab-insights');
    await page.waitForFunction(() => document.querySelector('#ins-net').textContent !== '—');
    all.push(...await labelled(page));
    await screenshots(s, 'words-insights');
    await page.click('#view-tab-reports');
    await page.waitForFunction(() => document.querySelector('#reports').dataset.state === 'ready');
    all.push(...await labelled(page));
    await screenshots(s, 'words-reports');
    const expected = {'Net': 70, 'Net after expenses': 70, 'Hourly': 25};
    for (const word of WORDS) assert.ok(all.some((f) => f.word === word), 'some view shows ' + word);
    const wrong = all.filter((f) => number(f.text) !== expected[f.word]);
    assert.deepEqual(wrong, [], 'each word means one figure');
  });
});

describe('the risk of ruin says what it covers', () => {
  let s;
  before(async () => { s = await open(); await s.load(); });
  after(async () => { await s.close(); });
  afterEach(() => assert.deepEqual(s.problems, [], 'no console errors'));

  test('cash games only, with the tournaments\' own figures beside it where the filter holds them', async () => {
    const {page} = s;
    const rows = [['Cash', 100, 200, 2], ['Cash', 100, 50, 1], ['Cash', 100, 170, 1], ['Tournament', 100, 0], ['Tournament', 100, 0],
      ['Tournament', 100, 500]];
    let day = 1;
    for (const [type, buy_in, cash_out, hours] of rows)
      assert.equal((await s.call('add_session', {type, buy_in, cash_out, hours: hours || null, date: '2024-01-0' + day++})).ok, true);
    assert.equal((await s.call('set_bankroll', 1000)).ok, true);
    await page.reload();
    await s.load();
    await page.click('#view-tab-insights');
    await expect.text(page, '#ins-ror-covers', 'Cash sessions with hours only (3); the 3 tournaments are below, on their own.');
    // Worked by hand in tests/figures/insights_test.cpp: exp(−2.4), and 1,248.22 for 5 %.
    await expect.text(page, '#ins-ror-tourn', '9.07 %');
    await expect.text(page, '#ins-b5-tourn', '1,248.22');
    assert.match(await page.textContent('.ins-box:has(#ins-ror) h3'), /cash games/);
    await screenshots(s, 'risk');
    await page.click('#type-filter button[data-type="Cash"]');
    await expect.text(page, '#ins-ror-covers', 'Cash sessions with hours only (3).');
    assert.equal(await page.isVisible('#ins-ror-tourn'), false);
  });
});
