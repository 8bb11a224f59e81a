// Finding sessions: the stakes filter beside Game, the By stake rows named
// "1/2", the search in tags and its keys, a tournament's place in the list, a
// wallet card that shows its entries, the filter bar folded to one row in a
// narrow window, the harmless choice focused in the delete and discard
// questions, and the column map that fills the stakes from a game's name.
'use strict';
const {describe, test, before, after, afterEach} = require('node:test');
const assert = require('node:assert/strict');
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');
const {open} = require('../support/harness');
const expect = require('../support/expect');

const SESSIONS = [
  {type: 'Cash', date: '2024-05-01', location: 'Aria', buy_in: 200, cash_out: 300, hours: 2, small_blind: 1, big_blind: 2, tags: 'tilt'},
  {type: 'Cash', date: '2024-05-02', location: 'Aria', buy_in: 200, cash_out: 160, hours: 2, small_blind: 1, big_blind: 2},
  {type: 'Cash', date: '2024-05-03', location: 'Wynn', buy_in: 500, cash_out: 800, hours: 3, small_blind: 2, big_blind: 5,
    tags: 'deep stacks'},
  {type: 'Tournament', date: '2024-05-04', location: 'Wynn', buy_in: 100, cash_out: 900, hours: 6, field_size: 120,
    finish_position: 3},
  {type: 'Tournament', date: '2024-05-05', location: 'Wynn', buy_in: 100, cash_out: 0, hours: 2, finish_position: 22},
];

// The rows the filter bar's shown parts (and the period choices below it,
// folded into it at 960 px) stand in: a part whose middle is below the first
// part's bottom starts another.
const barRows = (page, parts = '.filters > *, #periods') => page.$$eval(parts, (nodes) => {
  const boxes = nodes.map((n) => n.getBoundingClientRect()).filter((b) => b.width > 0 && b.height > 0);
  return 1 + boxes.filter((b) => b.top + b.height / 2 > boxes[0].bottom).length;
});

describe('finding sessions', () => {
  let s;
  before(async () => {
    s = await open();
    for (const fields of SESSIONS) assert.equal((await s.call('add_session', fields)).ok, true);
    await s.load();
  });
  after(async () => { await s.close(); });
  afterEach(() => assert.deepEqual(s.problems, [], 'no console errors'));

  test('the stakes filter offers the log\'s stakes and narrows every view; By stake rows are named by their stakes', async () => {
    const {page} = s;
    assert.deepEqual(await page.$$eval('#stakes-filter option', (o) => o.map((x) => x.textContent)), ['Any stakes', '1/2', '2/5']);
    // Beside the game filter.
    assert.equal(await page.$eval('#game-filter', (g) => g.closest('label').nextElementSibling.contains(document.querySelector('#stakes-filter'))),
      true);
    // Folded behind More filters below 1366 px.
    await page.click('#more-filters');
    await page.selectOption('#stakes-filter', '1/2');
    await expect.count(page, '#session-body tr', 2);
    await expect.text(page, '#total-profit', '+60');  // +100 − 40
    await expect.visible(page, '#clear-filters');
    await page.click('#clear-filters');
    await expect.count(page, '#session-body tr', 5);
    assert.equal(await page.inputValue('#stakes-filter'), '');
    await page.click('#more-filters');

    await page.click('[role="tab"]:has-text("Insights")');
    await page.waitForFunction(() => document.querySelectorAll('#ins-stakes tbody tr').length === 2);
    assert.deepEqual(await page.$$eval('#ins-stakes tbody tr td:first-child', (n) => n.map((x) => x.textContent)), ['1/2', '2/5']);
    await page.click('[role="tab"]:has-text("Overview")');
  });

  test('the search finds tags, "/" and Ctrl+F put the focus in it; tournament rows show their place', async () => {
    const {page} = s;
    await page.click('#total-profit');  // the focus anywhere outside a field
    await page.keyboard.press('/');
    assert.equal(await page.evaluate(() => document.activeElement.id), 'list-search');
    await page.keyboard.type('deep');
    await expect.count(page, '#session-body tr', 1);
    assert.deepEqual(await expect.column(page, 2), ['Wynn']);
    await page.fill('#list-search', '');
    await expect.count(page, '#session-body tr', 5);

    await page.click('[role="tab"]:has-text("Insights")');
    await page.keyboard.press('Control+f');
    assert.equal(await page.evaluate(() => document.activeElement.id), 'list-search');
    assert.equal(await page.isVisible('#list-search'), true);  // the Sessions view opened
    await page.click('[role="tab"]:has-text("Overview")');

    // Field: "3rd of 120", a place without a field size alone, a cash row's dash.
    assert.deepEqual(await expect.column(page, 8), ['22nd', '3rd of 120', '—', '—', '—']);
  });

  test('a wallet card shows its entries; the wallet is edited from its button', async () => {
    const {page} = s;
    const stars = await s.call('add_wallet', {name: 'Stars', kind: 'online'});
    const cage = await s.call('add_wallet', {name: 'Cage', kind: 'cash'});
    assert.equal(stars.ok && cage.ok, true);
    const wallets = (await s.call('get_wallets')).wallets;
    const uuid = (name) => wallets.find((w) => w.name === name).uuid;
    for (const [wallet, amount] of [['Stars', 500], ['Cage', 300], ['Stars', 200]]) {
      assert.equal((await s.call('add_ledger_entry', {kind: 'deposit', date: '2024-05-01', wallet: uuid(wallet), amount})).ok, true);
    }
    await page.click('[role="tab"]:has-text("Bankroll")');
    await expect.count(page, '#ledger-table tbody tr', 3);
    await page.click(`.wallet-card[data-wallet="${uuid('Stars')}"]`);
    await expect.count(page, '#ledger-table tbody tr', 2);
    assert.equal(await page.inputValue('#ledger-filter-wallet'), uuid('Stars'));
    assert.equal(await page.isVisible('#wallet-dialog'), false);
    assert.equal(await page.getAttribute(`.wallet-card[data-wallet="${uuid('Stars')}"]`, 'aria-pressed'), 'true');
    await page.click('#ledger-edit-wallet');
    await expect.visible(page, '#wallet-dialog');
    assert.equal(await page.inputValue('#w-name'), 'Stars');
    await page.keyboard.press('Escape');
    await page.click('[role="tab"]:has-text("Overview")');
  });

  test('the delete question has the focus on Keep it: Enter deletes nothing', async () => {
    const {page} = s;
    await page.click('#session-body tr:first-child .del');
    await expect.visible(page, '#delete-dialog');
    assert.equal(await page.evaluate(() => document.activeElement.id), 'delete-keep');
    await page.keyboard.press('Enter');
    await expect.visible(page, '#delete-dialog', false);
    assert.equal((await s.call('get_sessions', null)).length, 5);
  });

  test('the session form shows the big blind for cash and the field size for a tournament, the stakes first', async () => {
    const {page} = s;
    await page.click('#add-btn');
    await page.selectOption('#f-type', 'Cash');
    await expect.visible(page, '#f-big-blind');
    await expect.visible(page, '#f-field-size', false);
    // The cash details in the order of the form: Stakes first.
    const shown = await page.$$eval('#session-form label.f', (labels) => labels.filter((l) => l.offsetParent !== null)
      .map((l) => l.firstChild.textContent.trim()));
    const cash = shown.filter((t) => ['Stakes', 'Small blind', 'Big blind', 'Straddle'].includes(t));
    assert.deepEqual(cash, ['Stakes', 'Small blind', 'Big blind', 'Straddle']);
    // The wallet choice (shown once a wallet exists) keeps its cell beside the expenses.
    const [wallet, expenses] = await Promise.all(['#f-wallet-row', '#f-expenses'].map((id) =>
      page.$eval(id, (n) => Math.round(n.closest('label').getBoundingClientRect().top))));
    assert.equal(wallet, expenses);
    await page.selectOption('#f-type', 'Tournament');
    await expect.visible(page, '#f-field-size');
    await expect.visible(page, '#f-big-blind', false);
    await s.screenshot('finding-session-form-1280x820.png');
    await page.click('#session-dialog [data-close]');
  });
});

describe('the filter bar at 960×640', () => {
  test('takes one row; the folded filters open with More filters and are counted while in use', async () => {
    const s = await open({viewport: {width: 960, height: 640}});
    try {
      const {page} = s;
      await s.call('add_session', SESSIONS[0]);
      await s.load();
      const rows = () => barRows(page);
      assert.equal(await rows(), 1);
      await expect.visible(page, '#stakes-filter', false);
      await s.screenshot('finding-filters-960x640.png');
      await page.click('#more-filters');
      await expect.visible(page, '#stakes-filter');
      await expect.visible(page, '#period-preset');
      await page.selectOption('#tag-filter', 'tilt');
      await expect.count(page, '#session-body tr', 1);
      await s.screenshot('finding-filters-960x640-open.png');
      await page.click('#more-filters');
      await expect.visible(page, '#tag-filter', false);
      await expect.text(page, '#more-filters', 'More filters · 1');
      // Closed with a filter in use, Clear filters included: still one row.
      await expect.visible(page, '#clear-filters');
      assert.equal(await rows(), 1);
      await s.screenshot('finding-filters-960x640-in-use.png');
      assert.deepEqual(s.problems, []);
    } finally {
      await s.close();
    }
  });
});

describe('the column map and a game column with stakes', () => {
  test('"NL Hold\'em 1/2" fills the blinds and the game, and the preview shows the stakes column', async () => {
    const s = await open();
    const folder = fs.mkdtempSync(path.join(os.tmpdir(), 'varnio-finding-'));
    try {
      const {page} = s;
      await s.load();
      const file = path.join(folder, 'games.csv');
      fs.writeFileSync(file, 'Date,Game,Buy In,Cash Out,Entrants\n' +
        "03/02/2024,NL Hold'em 1/2,$200,$350,\n" +
        '03/03/2024,PLO $1/$2,$300,$330,\n' +
        '03/14/2024,Sunday Deepstack $250 NLH,$250,$900,131\n');
      await s.queueDialog(file);
      await page.click('#import-btn');
      await page.click('#import-csv');
      await expect.visible(page, '#csv-map-dialog');
      const headings = await page.$$eval('#csv-map-derived thead th', (n) => n.map((x) => x.textContent));
      assert.equal(headings.at(-1), 'Stakes');
      const rows = await page.$$eval('#csv-map-derived-rows tr', (trs) => trs.map((tr) => {
        const cells = [...tr.children].map((td) => td.textContent);
        return [cells[1], cells[7], cells[9], cells.at(-1)];
      }));
      assert.deepEqual(rows, [['Cash', '2', "NL Hold'em", '1/2'], ['Cash', '2', 'PLO', '1/2'],
        ['Tournament', '—', 'Sunday Deepstack $250 NLH', '—']]);
      // The type list says what the records say.
      assert.equal(await page.inputValue('#csv-map-types select[data-value="Sunday Deepstack $250 NLH"]'), 'Tournament');
      await expect.text(page, '#csv-map-types-note',
        "NL Hold'em 1/2, PLO $1/$2 are not a word for cash or tournament: 2 rows read as you choose here, Cash unless you change it. " +
        'Sunday Deepstack $250 NLH reads as a tournament, here and in the rows above.');
      await s.screenshot('finding-csv-map-stakes-1280x820.png');
      await page.click('#csv-map-import');
      await page.locator('.toast', {hasText: '3 imported, 0 skipped'}).waitFor();
      const stored = (await s.call('get_sessions', null)).map((r) => [r.type, r.game, r.small_blind, r.big_blind]);
      assert.deepEqual(stored, [['Tournament', 'Sunday Deepstack $250 NLH', null, null], ['Cash', 'PLO', 1, 2],
        ['Cash', "NL Hold'em", 1, 2]]);
      assert.deepEqual(s.problems, []);
    } finally {
      await s.close();
      fs.rmSync(folder, {recursive: true, force: true});
    }
  });

  test('the date note names the row no order reads', async () => {
    const s = await open();
    const folder = fs.mkdtempSync(path.join(os.tmpdir(), 'varnio-finding-'));
    try {
      const {page} = s;
      await s.load();
      const file = path.join(folder, 'dates.csv');
      fs.writeFileSync(file, 'Date,Type,Buy In,Cash Out\n13/01/2024,Cash,1,2\n25/02/2024,Cash,1,2\n02/14/2024,Cash,1,2\n');
      await s.queueDialog(file);
      await page.click('#import-btn');
      await page.click('#import-csv');
      await expect.visible(page, '#csv-map-date-note');
      await expect.text(page, '#csv-map-date-note', 'Row 4’s date “02/14/2024” cannot be read the way the other dates are written ' +
        '(DD/MM/YYYY): choose how the dates are written; a row that does not read is skipped and named below.');
      await page.selectOption('#csv-map-date-order', 'DD/MM/YYYY');
      await expect.text(page, '#csv-map-skips li', "Row 4: date '02/14/2024' is not a real date");
      assert.deepEqual(s.problems, []);
    } finally {
      await s.close();
      fs.rmSync(folder, {recursive: true, force: true});
    }
  });
});

describe('dates in one style', () => {
  test('the list, the cards and From/To show "May 1, 2024"; From/To keep a date typed in the player\'s style', async () => {
    const s = await open();
    try {
      const {page} = s;
      for (const fields of SESSIONS) await s.call('add_session', fields);
      await s.load();
      assert.deepEqual(await expect.column(page, 0), ['May 5, 2024', 'May 4, 2024', 'May 3, 2024', 'May 2, 2024', 'May 1, 2024']);
      assert.match(await page.textContent('#best-where'), /^May 4, 2024/);
      // Typed in the player's (here US) order: read, kept as typed, and the list follows.
      await page.fill('#from-filter', '5/2/2024');
      await expect.count(page, '#session-body tr', 4);
      await page.press('#from-filter', 'Tab');
      assert.equal(await page.inputValue('#from-filter'), '5/2/2024');
      await page.fill('#to-filter', '4 May 2024');
      await page.press('#to-filter', 'Enter');
      await expect.count(page, '#session-body tr', 3);
      assert.equal(await page.inputValue('#to-filter'), '4 May 2024');
      assert.equal(await barRows(page, '.filters > *'), 1, 'the bar keeps one row at 1280 with its dates and Clear filters');
      // A text that is no date is said, filters nothing and stays to be fixed.
      await page.fill('#to-filter', '31/31/2024');
      await page.press('#to-filter', 'Enter');
      await expect.text(page, '#date-warning', 'Cannot read “31/31/2024” as a date: write it like 02/01/2024 or Feb 1, 2024.');
      assert.equal(await page.getAttribute('#to-filter', 'aria-invalid'), 'true');
      assert.equal(await page.inputValue('#to-filter'), '31/31/2024');
      await expect.count(page, '#session-body tr', 3);  // the last readable To still holds
      // A date the page sets (a period) shows in its style.
      await page.click('#clear-filters');
      await expect.count(page, '#session-body tr', 5);
      assert.equal(await page.isVisible('#date-warning'), false);
      await page.selectOption('#period-preset', 'all_time');
      await page.fill('#from-filter', '2024-05-04');
      await page.press('#from-filter', 'Enter');
      await expect.count(page, '#session-body tr', 2);
      await s.screenshot('finding-dates-1280x820.png');
      assert.deepEqual(s.problems, []);
    } finally {
      await s.close();
    }
  });
});
