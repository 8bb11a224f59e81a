// Period presets, the comparison of two periods, the Reports view with its
// CSV and its printed layout (Chromium's PDF of the same view the window
// prints), and the time patterns of the Insights view, on the real page over
// the real program with its clock set.
'use strict';
const {describe, test, before, after, afterEach} = require('node:test');
const assert = require('node:assert/strict');
const {execFileSync} = require('node:child_process');
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');
const {open} = require('../support/harness');
const expect = require('../support/expect');

const noonUtc = (date) => Date.parse(date + 'T12:00:00Z');  // the same day in any zone within ±11 h
// A stored date as the page's From and To show it ("2024-01-01" → "Jan 1, 2024"; none stays empty).
const pageDate = (iso) => (iso ? new Date(iso + 'T12:00:00Z').toLocaleDateString('en-US', {month: 'short', day: 'numeric', year: 'numeric', timeZone: 'UTC'}) : '');

// The log of tests/figures/year_summary_test.cpp, by hand: 2023 nets +140
// (wins 400, losses −260), expenses 35, net after expenses +105; February
// alone −60, −75 after its expenses.
const YEAR_2023 = [
  {type: 'Cash', date: '2023-01-10', buy_in: 100, cash_out: 300, hours: 4, location: '<b>Casino</b>', game: 'NLH', expenses: 20},
  {type: 'Cash', date: '2023-01-20', buy_in: 200, cash_out: 50, hours: 2, location: '<b>Casino</b>', game: 'PLO'},
  {type: 'Cash', date: '2023-02-05', buy_in: 100, cash_out: 40, hours: 3, location: 'Club', expenses: 15},
  {type: 'Tournament', date: '2023-03-01', buy_in: 50, cash_out: 0, hours: 5, location: 'Club'},
  {type: 'Tournament', date: '2023-03-15', buy_in: 30, cash_out: 230, hours: 6, game: 'NLH'},
  {type: 'Cash', date: '2022-12-31', buy_in: 0, cash_out: 500, location: '<b>Casino</b>'},
];

async function choose(page, selector, value) {
  await page.selectOption(selector, value);
}
const inputValue = (page, selector) => page.$eval(selector, (n) => n.value);

describe('period presets from the program\'s clock', () => {
  let s;
  before(async () => {
    s = await open();
    await s.setClock(noonUtc('2024-02-29'));  // a leap day at a month's end
    await s.load();
  });
  after(async () => { await s.close(); });
  afterEach(() => assert.deepEqual(s.problems, [], 'no console errors'));

  test('each preset sets From and To; dates set by hand show as custom', async () => {
    const {page} = s;
    const cases = [
      ['this_month', '2024-02-01', '2024-02-29'],
      ['last_month', '2024-01-01', '2024-01-31'],
      ['this_year', '2024-01-01', '2024-12-31'],
      ['last_year', '2023-01-01', '2023-12-31'],
      ['last_30_days', '2024-01-31', '2024-02-29'],
      ['last_90_days', '2023-12-02', '2024-02-29'],
      ['all_time', '', ''],
    ];
    for (const [key, from, to] of cases) {
      await choose(page, '#period-preset', key);
      await page.waitForFunction(([f, t]) => document.querySelector('#from-filter').value === f &&
        document.querySelector('#to-filter').value === t, [pageDate(from), pageDate(to)]);
      assert.equal(await inputValue(page, '#period-preset'), key);
    }
    await choose(page, '#period-preset', 'last_month');
    await page.fill('#from-filter', '2024-01-02');
    await page.dispatchEvent('#from-filter', 'change');
    await page.waitForFunction(() => document.querySelector('#period-preset').value === '');
    assert.equal(await page.$eval('#period-preset', (n) => n.selectedOptions[0].textContent), 'Custom dates');
    await page.click('#clear-filters');
    await page.waitForFunction(() => document.querySelector('#period-preset').value === 'all_time');
  });

  test('a month end in a year that is no leap year', async () => {
    await s.setClock(noonUtc('2023-03-31'));
    await s.page.reload();
    await s.load();
    await choose(s.page, '#period-preset', 'last_month');
    await s.page.waitForFunction(() => document.querySelector('#from-filter').value === 'Feb 1, 2023' &&
      document.querySelector('#to-filter').value === 'Feb 28, 2023');
  });
});

describe('comparing a period with an earlier one', () => {
  let s;
  before(async () => {
    s = await open();
    // The log of the comparison in tests/figures/periods_test.cpp.
    const rows = [
      {type: 'Cash', date: '2023-12-01', buy_in: 100, cash_out: 200, hours: 4, big_blind: 2},
      {type: 'Tournament', date: '2023-12-31', buy_in: 20, cash_out: 0, hours: 3},
      {type: 'Cash', date: '2024-01-01', buy_in: 100, cash_out: 70, hours: 2, big_blind: 1},
      {type: 'Cash', date: '2024-01-31', buy_in: 10, cash_out: 100, hours: 1},
      {type: 'Tournament', date: '2024-01-15', buy_in: 10, cash_out: 40},
    ];
    for (const fields of rows) assert.equal((await s.call('add_session', fields)).ok, true);
    await s.setClock(noonUtc('2024-02-10'));
    await s.load();
  });
  after(async () => { await s.close(); });
  afterEach(() => assert.deepEqual(s.problems, [], 'no console errors'));

  const cells = (page) => page.$$eval('#compare-table tbody tr', (rows) => rows.map((r) =>
    [r.dataset.figure, ...Array.from(r.children).slice(1).map((c) => c.textContent.trim())]));

  test('last month against the one before, across the turn of the year', async () => {
    const {page} = s;
    await choose(page, '#period-preset', 'last_month');
    await choose(page, '#period-compare', 'previous');
    await expect.visible(page, '#compare');
    await expect.text(page, '#compare-now', 'Jan 1, 2024 – Jan 31, 2024');
    await expect.text(page, '#compare-before', 'Dec 1, 2023 – Dec 31, 2023');
    assert.deepEqual(await cells(page), [
      ['profit', '+90', '+80', '+10'],
      ['hours', '3 h', '7 h', '−4.0 h'],
      ['sessions', '3', '2', '+1'],
      ['hourly', '+20 /h', '+25 /h', '−5 /h'],
      ['bb100', '−60.0', '+50.0', '−110.0'],
      ['roi', '+300.0 %', '−100.0 %', '+400.0 %'],
    ]);
    assert.equal(await page.$eval('#compare-table tr[data-figure="profit"] td:last-child', (n) => n.className.includes('win')), true);
    await s.screenshot('compare-1280x820.png');
    await page.setViewportSize({width: 960, height: 640});
    await s.screenshot('compare-960x640.png');
    await page.setViewportSize({width: 1280, height: 820});
  });

  test('against the same period a year earlier, and without a period to compare', async () => {
    const {page} = s;
    await choose(page, '#period-preset', 'last_month');
    await choose(page, '#period-compare', 'last_year');
    await expect.text(page, '#compare-before', 'Jan 1, 2023 – Jan 31, 2023');
    await expect.text(page, '#compare-table tr[data-figure="hourly"] td:last-child', '—');
    await choose(page, '#period-preset', 'all_time');
    await expect.visible(page, '#compare', false);
    await expect.text(page, '#period-note', 'Choose a period with a start and an end to compare it.');
    await choose(page, '#period-compare', '');
    await expect.visible(page, '#period-note', false);
  });
});

describe('the Reports view', () => {
  let s;
  let folder;
  before(async () => {
    s = await open();
    folder = fs.mkdtempSync(path.join(os.tmpdir(), 'varnio-reports-'));
    for (const fields of YEAR_2023) assert.equal((await s.call('add_session', fields)).ok, true);
    await s.setClock(noonUtc('2024-06-01'));  // no sessions this year: the view opens on the newest year
    await s.load();
  });
  after(async () => {
    await s.close();
    fs.rmSync(folder, {recursive: true, force: true});
  });
  afterEach(() => assert.deepEqual(s.problems, [], 'no console errors'));

  async function openReports(page) {
    await page.click('#view-tab-reports');
    await page.waitForFunction(() => document.querySelector('#reports').dataset.state === 'ready');
  }
  const totals = (page) => page.$$eval('#rep-totals > div', (tiles) => tiles.map((t) => [t.children[0].textContent, t.children[1].textContent]));
  const monthRow = (page, name) => page.$$eval('#rep-months tbody tr', (rows, n) => {
    const row = rows.find((r) => r.children[0].textContent === n);
    return row ? Array.from(row.children).slice(1).map((c) => c.textContent) : null;
  }, name);

  test('opens on the newest year with sessions and shows its figures by hand', async () => {
    const {page} = s;
    await openReports(page);
    assert.equal(await page.$eval('.cards', (n) => n.offsetParent === null), true, 'the other views give way');
    assert.equal(await page.$eval('#type-filter', (n) => n.offsetParent !== null), true, 'the type, game and location still apply');
    assert.equal(await page.$eval('.filters .date-range', (n) => n.offsetParent === null), true, 'the year is the period: no dates');
    assert.equal(await page.$eval('#periods', (n) => n.offsetParent === null), true, 'nor presets');
    await expect.text(page, '#rep-title', 'Year summary 2023');
    assert.deepEqual(await page.$$eval('#rep-year option', (o) => o.map((x) => x.value)), ['2023', '2022']);
    assert.deepEqual(await totals(page), [['Profit', '+140'], ['Gross winnings', '+400'], ['Gross losses', '−260'],
      ['Expenses', '35'], ['Net after expenses', '+105'], ['Sessions', '5'], ['Hours', '20 h']]);
    assert.deepEqual(await monthRow(page, 'February'), ['1', '3 h', '0', '−60', '−60', '15', '−75']);
    assert.deepEqual(await monthRow(page, 'June'), ['0', '0 h', '0', '0', '0', '0', '0']);
    assert.deepEqual(await monthRow(page, 'Year 2023'), ['5', '20 h', '+400', '−260', '+140', '35', '+105']);
    assert.equal(await page.$$eval('#rep-chart rect', (r) => r.length), 12);
    assert.deepEqual(await page.$$eval('#rep-locations tbody td.name', (c) => c.map((x) => x.textContent)), ['<b>Casino</b>', 'Club']);
    assert.equal(await page.$$eval('#reports b', (n) => n.length), 0, 'record text stays text');
    await expect.text(page, '#rep-tournaments dd:nth-of-type(6)', '+187.5 %');

    await choose(page, '#rep-year', '2022');
    await expect.text(page, '#rep-title', 'Year summary 2022');
    await expect.text(page, '#rep-totals > div:first-child dd', '+500');
    await choose(page, '#rep-year', '2023');
    await expect.text(page, '#rep-title', 'Year summary 2023');
  });

  test('the filter\'s type narrows the summary; Back returns to the overview', async () => {
    const {page} = s;
    await page.click('#reports-back');
    await expect.visible(page, '#reports', false);
    await page.click('#type-filter button[data-type="Tournament"]');
    await openReports(page);
    await expect.text(page, '#rep-scope', 'Tournaments');
    await expect.text(page, '#rep-totals > div:first-child dd', '+150');
    await page.click('#reports-back');
    await page.click('#type-filter button[data-type="All"]');
  });

  test('Save as CSV writes the summary where the dialog says; Save as PDF needs the window', async () => {
    const {page} = s;
    await openReports(page);
    const target = path.join(folder, 'summary-2023');
    await s.queueDialog(target);
    await page.click('#rep-csv');
    await page.locator('.toast', {hasText: `Saved the summary to ${target}.csv`}).waitFor();
    const csv = fs.readFileSync(target + '.csv', 'utf8');
    assert.ok(csv.startsWith('\ufeffsection,name,sessions,hours,gross_winnings'), csv.slice(0, 80));
    assert.ok(csv.includes('\r\nMonth,February,1,3,0,-60,-60,15,-75\r\n'), csv);
    assert.ok(csv.includes('\r\nLocation,<b>Casino</b>,2,6,200,-150,50,20,30\r\n'), csv);
    await page.click('#rep-pdf');
    await page.locator('.toast.error', {hasText: 'Saving as PDF needs the program\'s window.'}).waitFor();
    await page.$$eval('.toast', (toasts) => toasts.forEach((t) => t.remove()));
  });

  test('screenshots of the view at both review sizes', async () => {
    const {page} = s;
    await openReports(page);
    await s.screenshot('reports-1280x820.png');
    await page.setViewportSize({width: 960, height: 640});
    await s.screenshot('reports-960x640.png');
    assert.equal(await page.evaluate(() => document.documentElement.scrollWidth <= window.innerWidth), true, 'no sideways scrolling');
    await page.setViewportSize({width: 1280, height: 820});
  });
});

// The printed layout: Chromium prints the same view with the same stylesheet.
describe('the printed year summary', () => {
  let s;
  let folder;
  before(async () => {
    s = await open();
    folder = fs.mkdtempSync(path.join(os.tmpdir(), 'varnio-report-pdf-'));
    for (const fields of YEAR_2023) assert.equal((await s.call('add_session', fields)).ok, true);
    // More locations than the printed page lists.
    for (let i = 1; i <= 14; i += 1)
      assert.equal((await s.call('add_session', {type: 'Cash', date: '2023-07-0' + (1 + (i % 9)), buy_in: 10, cash_out: 10 + i,
        location: 'Room ' + String(i).padStart(2, '0')})).ok, true);
    await s.setClock(noonUtc('2023-08-01'));
    await s.load();
    await s.page.click('#view-tab-reports');
    await s.page.waitForFunction(() => document.querySelector('#reports').dataset.state === 'ready');
  });
  after(async () => {
    await s.close();
    fs.rmSync(folder, {recursive: true, force: true});
  });
  afterEach(() => assert.deepEqual(s.problems, [], 'no console errors'));

  for (const format of ['A4', 'Letter']) {
    test(`on ${format}: two numbered pages with the figures, the months and the chart`, async () => {
      const file = path.join(folder, `summary-${format}.pdf`);
      await s.page.pdf({path: file, format, margin: {top: '12mm', right: '12mm', bottom: '12mm', left: '12mm'}, printBackground: true});
      const info = execFileSync('pdfinfo', [file], {encoding: 'utf8'});
      assert.match(info, /^Pages:\s+2$/m, info);
      const pages = execFileSync('pdftotext', ['-layout', file, '-'], {encoding: 'utf8'}).split('\f');
      assert.match(pages[0], /Year summary 2023/);
      assert.match(pages[0], /Page 1 of 2/);
      assert.match(pages[1], /Page 2 of 2/);
      // 140 + the 14 small wins (1 + ... + 14 = 105).
      assert.match(pages[0], /Net\s[\s\S]*\+245/);
      assert.match(pages[0], /^\s*Year 2023\s+19\s+20 h\s+\+505\s+−260\s+\+245\s+35\s+\+210\s*$/m);
      for (const month of ['January', 'February', 'March', 'April', 'May', 'June', 'July', 'August', 'September',
        'October', 'November', 'December'])
        assert.match(pages[0], new RegExp('^\\s*' + month + '\\s', 'm'), month);
      assert.doesNotMatch(pages.join(''), /Save as PDF|Add session|Insights/, 'only the report is printed');
      assert.match(pages[1], /The printed page shows the first 10; 6 more are in the CSV\./);
      assert.match(pages[1], /no tax advice/);
    });
  }
});

describe('time patterns in Insights', () => {
  let s;
  before(async () => {
    s = await open();
    // Five evening sessions from 18:00 (enough for a rate) and one at 02:00 (not enough).
    for (let i = 0; i < 5; i += 1)
      assert.equal((await s.call('add_session', {type: 'Cash', date: '2024-03-0' + (i + 1), buy_in: 100, cash_out: 160,
        hours: 3, start_time: '18:' + String(10 * i).padStart(2, '0')})).ok, true);
    assert.equal((await s.call('add_session', {type: 'Cash', date: '2024-03-09', buy_in: 100, cash_out: 0, hours: 9,
      start_time: '02:30'})).ok, true);
    await s.load();
  });
  after(async () => { await s.close(); });
  afterEach(() => assert.deepEqual(s.problems, [], 'no console errors'));

  test('rows for the bins used, and "Not enough data" below the stated count', async () => {
    const {page} = s;
    const rows = (id) => page.$$eval(`#${id} tbody tr`, (trs) => trs.map((r) => Array.from(r.children).map((c) => c.textContent)));
    await page.click('#view-tab-insights');
    await page.waitForFunction(() => document.querySelectorAll('#ins-start-hours tbody tr').length === 2);
    assert.deepEqual(await rows('ins-start-hours'), [
      ['02:00–04:00', '1', '9 h', '−100', 'Not enough data'],
      ['18:00–20:00', '5', '15 h', '+300', '+20 /h'],
    ]);
    assert.deepEqual(await rows('ins-lengths'), [
      ['2–4 h', '5', '15 h', '+300', '+20 /h'],
      ['8 h and more', '1', '9 h', '−100', 'Not enough data'],
    ]);
    await expect.text(page, '#ins-pattern-note', 'A rate needs at least 5 sessions in its row; fewer say "Not enough data".');
    await page.locator('#ins-start-hours').scrollIntoViewIfNeeded();
    await s.screenshot('time-patterns-1280x820.png');
    await page.setViewportSize({width: 960, height: 640});
    await page.locator('#ins-start-hours').scrollIntoViewIfNeeded();
    await s.screenshot('time-patterns-960x640.png');
  });
});
