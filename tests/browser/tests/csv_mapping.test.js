// A CSV file in another program's layout goes through the preview dialog:
// the user maps a column, picks the date order and a game type, sees what
// the first rows become and how many would import, and the figures follow.
'use strict';
const {describe, test, before, after, afterEach} = require('node:test');
const assert = require('node:assert/strict');
const path = require('node:path');
const {open} = require('../support/harness');
const expect = require('../support/expect');

const FIXTURES = path.resolve(__dirname, '../../fixtures/csv');

describe('CSV import with a column map', () => {
  let s;
  before(async () => {
    s = await open();
    await s.load();
  });
  after(async () => { await s.close(); });
  afterEach(() => assert.deepEqual(s.problems, [], 'no console errors'));

  async function openPreview(file) {
    await s.queueDialog(path.join(FIXTURES, file));
    await s.page.click('#import-btn');
    await s.page.click('#import-csv');
    await expect.visible(s.page, '#csv-map-dialog');
  }

  test('ambiguous dates wait for the order; a column is mapped by hand; the import sets the figures', async () => {
    const {page} = s;
    await openPreview('ambiguous_dates.csv');
    assert.deepEqual((await s.dialogsShown()).at(-1), {kind: 'open', filters: ['CSV file (*.csv)', 'All files (*.*)']});
    // Nothing can run yet: no date order and no cash-out.
    await expect.visible(page, '#csv-map-date-note');
    await expect.text(page, '#csv-map-error', 'Choose how the dates are written.');
    assert.equal(await page.isDisabled('#csv-map-import'), true);
    await expect.count(page, '#csv-map-rows tr', 3);
    assert.deepEqual(await page.$$eval('#csv-map-header th', (n) => n.map((x) => x.textContent)),
      ['Date', 'Game', 'Buy In', 'Take', 'Location']);
    assert.equal(await page.inputValue('#csv-map-fields select[data-column="3"]'), '');

    await page.selectOption('#csv-map-date-order', 'DD/MM/YYYY');
    await expect.text(page, '#csv-map-error', 'Choose which column holds the cash-out, or the profit to work it out from.');
    await page.selectOption('#csv-map-fields select[data-column="3"]', 'cash_out');
    await expect.text(page, '#csv-map-counts', '3 of 3 rows would import, 0 would be skipped');
    await expect.visible(page, '#csv-map-date-note', false);
    // The derived records of the first rows, read the chosen way.
    const firstRow = await page.$$eval('#csv-map-derived-rows tr:first-child td', (n) => n.map((x) => x.textContent));
    assert.deepEqual(firstRow, ['2021-02-01', 'Cash', '100', '150', '+50', 'Club', '—', '—', '—', '—', '—', '—']);

    // The "Tourney" rows are skipped on request, then taken back as tournaments.
    await page.selectOption('#csv-map-types select[data-value="Tourney"]', '');
    await expect.text(page, '#csv-map-counts', '2 of 3 rows would import, 1 would be skipped');
    await expect.text(page, '#csv-map-skips li', "Row 4: type 'Tourney' is set to be skipped");
    await page.selectOption('#csv-map-types select[data-value="Tourney"]', 'Tournament');
    await expect.text(page, '#csv-map-counts', '3 of 3 rows would import, 0 would be skipped');
    await s.screenshot('csv-mapping-preview.png');

    await page.click('#csv-map-import');
    await page.locator('.toast', {hasText: '3 imported, 0 skipped'}).waitFor();
    await expect.visible(page, '#csv-map-dialog', false);
    await expect.count(page, '#session-body tr', 3);
    await expect.text(page, '#total-profit', '−20');
    const stored = (await s.call('get_sessions', null)).map((r) => [r.date, r.type, r.buy_in, r.cash_out]);
    assert.deepEqual(stored, [
      ['2021-11-12', 'Tournament', 50, 0],
      ['2021-04-03', 'Cash', 100, 80],
      ['2021-02-01', 'Cash', 100, 150],
    ]);

    // The same file again: the preview counts the rows already in the log,
    // which stay out unless the player asks for them.
    await openPreview('ambiguous_dates.csv');
    await expect.visible(page, '#csv-map-dups', false);  // no plan yet, nothing counted
    await page.selectOption('#csv-map-date-order', 'DD/MM/YYYY');
    await page.selectOption('#csv-map-fields select[data-column="3"]', 'cash_out');
    await page.selectOption('#csv-map-types select[data-value="Tourney"]', 'Tournament');
    await expect.text(page, '#csv-map-dups-text', '3 of these rows are already in your log.');
    assert.equal(await page.inputValue('#csv-map-dups-choice'), 'skip');
    await page.click('#csv-map-import');
    await page.locator('.toast', {hasText: '0 imported, 0 skipped · 3 were already in your log, left out'}).waitFor();
    assert.equal((await s.call('get_sessions', null)).length, 3);
  });

  test('a file in the program\'s own layout imports without the preview; cancelling the preview imports nothing', async () => {
    const {page} = s;
    const before = (await s.call('get_sessions', null)).length;
    await openPreview('semicolon_decimal_comma.csv');
    await expect.text(page, '#csv-map-counts', '3 of 4 rows would import, 1 would be skipped');
    await page.click('#csv-map-dialog [data-close]');
    await expect.visible(page, '#csv-map-dialog', false);
    assert.equal((await s.call('get_sessions', null)).length, before);

    const fs = require('node:fs');
    const os = require('node:os');
    const folder = fs.mkdtempSync(path.join(os.tmpdir(), 'varnio-csvmap-'));
    const own = path.join(folder, 'own.csv');
    fs.writeFileSync(own, 'date,type,buy_in,cash_out\n2024-04-01,Cash,200,450\n');
    await s.queueDialog(own);
    await page.click('#import-btn');
    await page.click('#import-csv');
    await page.locator('.toast', {hasText: '1 imported, 0 skipped'}).waitFor();
    assert.equal(await page.isVisible('#csv-map-dialog'), false);
    assert.equal((await s.call('get_sessions', null)).length, before + 1);
    fs.rmSync(folder, {recursive: true, force: true});
  });

  test('a "$" alone waits for the player to say which dollar; each row keeps its currency', async () => {
    const {page} = s;
    assert.equal((await s.call('set_player_currency', 'EUR')).ok, true);
    try {
      await openPreview('dollar_and_euro_amounts.csv');
      await expect.visible(page, '#csv-map-dollar-wrap');
      await expect.text(page, '#csv-map-counts', '1 of 2 rows would import, 1 would be skipped');
      await expect.text(page, '#csv-map-skips li', 'Row 2: buy-in \'$50\' is in dollars: choose which dollar the file\'s "$" stands for');
      await page.selectOption('#csv-map-dollar', 'CAD');
      await expect.text(page, '#csv-map-counts', '2 of 2 rows would import, 0 would be skipped');
      await expect.visible(page, '#csv-map-dollar-wrap');
      await s.screenshot('csv-mapping-dollar.png');
      await page.click('#csv-map-import');
      await page.locator('.toast', {hasText: '2 imported, 0 skipped'}).waitFor();
      const stored = (await s.call('get_sessions', null)).filter((r) => r.date.startsWith('2024-05-0'))
        .map((r) => [r.date, r.buy_in, r.cash_out, r.currency]);
      assert.deepEqual(stored, [['2024-05-02', 10, 25, 'EUR'], ['2024-05-01', 50, 80, 'CAD']]);
    } finally {
      await s.call('set_player_currency', null);
    }
  });
});

// The file most players bring: Date, Start, End, Game, Stakes, Buy In, Cash
// Out, Location, US dates and dollars, one amount with an unquoted comma.
describe('CSV import with a column map: a spreadsheet of games', () => {
  const FILE = path.join(FIXTURES, 'games_us_dollars.csv');
  for (const [width, height] of [[1280, 820], [960, 640]]) {
    test(`${width}×${height}: the first guess imports every readable row and says what it assumed`, async () => {
      const s = await open({viewport: {width, height}});
      try {
        const {page} = s;
        await s.load();
        await s.queueDialog(FILE);
        await page.click('#import-btn');
        await page.click('#import-csv');
        await expect.visible(page, '#csv-map-dialog');
        await expect.text(page, '#csv-map-counts', '5 of 6 rows would import, 1 would be skipped');
        await expect.text(page, '#csv-map-skips li',
          'Row 4: has 9 cells where the header has 8: a value with a comma in it (such as $1,200.00) needs quotes');
        // The Game column gives both the game and the type.
        assert.equal(await page.inputValue('#csv-map-fields select[data-column="3"]'), 'game_type');
        await expect.text(page, '#csv-map-types-note',
          "NL Hold'em, PLO are not a word for cash or tournament: 4 rows read as you choose here, Cash unless you change it.");
        assert.equal(await page.inputValue('#csv-map-types select[data-value="PLO"]'), 'Cash');
        assert.equal(await page.inputValue('#csv-map-types select[data-value="NLH MTT"]'), 'Tournament');
        // No label of the map is cut: each select shows its whole choice, each heading its whole text.
        const clipped = await page.$$eval('#csv-map-fields select, #csv-map-header th, #csv-map-types label span', (nodes) =>
          nodes.filter((n) => {
            if (n.tagName !== 'SELECT') return n.scrollWidth > n.clientWidth + 1;
            const probe = document.createElement('span');
            probe.style.cssText = 'position:absolute;visibility:hidden;white-space:nowrap;font:' + getComputedStyle(n).font;
            probe.textContent = n.selectedOptions[0] ? n.selectedOptions[0].textContent : '';
            document.body.append(probe);
            const wide = probe.getBoundingClientRect().width;
            probe.remove();
            return wide > n.clientWidth - 24;  // room for the arrow
          }).map((n) => n.getAttribute('aria-label') || n.textContent));
        await s.screenshot(`csv-mapping-games-${width}x${height}.png`);
        assert.deepEqual(clipped, []);
        await s.screenshot(`csv-mapping-games-${width}x${height}.png`);
        await page.locator('#csv-map-types-wrap').scrollIntoViewIfNeeded();
        await s.screenshot(`csv-mapping-games-${width}x${height}-types.png`);

        // The player moves the game column to Game alone: the type must then come from somewhere.
        await page.selectOption('#csv-map-fields select[data-column="3"]', 'game');
        await expect.text(page, '#csv-map-error', 'Choose which column says cash or tournament, or say that every row is one of them.');
        await page.selectOption('#csv-map-fields select[data-column="3"]', 'game_type');
        await expect.text(page, '#csv-map-counts', '5 of 6 rows would import, 1 would be skipped');
        await page.click('#csv-map-import');
        await page.locator('.toast', {hasText: '5 imported, 1 skipped'}).waitFor();
        const stored = (await s.call('get_sessions', null)).map((r) => [r.date, r.type, r.game, r.cash_out]);
        assert.deepEqual(stored, [
          ['2024-03-21', 'Cash', 'PLO', 260],
          ['2024-03-16', 'Tournament', 'NLH MTT', 0],
          ['2024-03-12', 'Cash', "NL Hold'em", 1150],
          ['2024-03-05', 'Cash', 'PLO', 320],
          ['2024-03-02', 'Cash', "NL Hold'em", 450],
        ]);
        assert.deepEqual(s.problems, []);
      } finally {
        await s.close();
      }
    });
  }
});
