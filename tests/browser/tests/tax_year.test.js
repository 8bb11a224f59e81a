// The tax year in the Reports view: its settings (the large-win threshold
// and the loss rule) set from the page, the figures they drive, when the
// sessions were logged, and the PDF with the diary of a year of 1,000
// sessions (Chromium's PDF of the view the window prints), page by page.
'use strict';
const {describe, test, before, after, afterEach} = require('node:test');
const assert = require('node:assert/strict');
const {execFileSync} = require('node:child_process');
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');
const {open, SCREENSHOT_DIR} = require('../support/harness');
const expect = require('../support/expect');

const at = (iso) => Date.parse(iso);

async function openReports(page) {
  await page.click('#view-tab-reports');
  await page.waitForFunction(() => document.querySelector('#reports').dataset.state === 'ready');
}
const kv = (page, id) => page.$$eval(`#${id} dt`, (dts) => dts.map((dt) => [dt.textContent, dt.nextElementSibling.textContent]));

describe('the tax year and its settings', () => {
  let s;
  before(async () => {
    s = await open();
    // By hand: wins 500 + 1200, losses 150 + 300 (1,900 − ... see each step).
    const log = [
      ['2026-01-10T20:00:00Z', {type: 'Cash', date: '2026-01-10', buy_in: 100, cash_out: 600, location: 'Casino', game: 'NLH'}],
      ['2026-02-05T09:00:00Z', {type: 'Cash', date: '2026-02-01', buy_in: 200, cash_out: 50, location: '<b>Club</b>'}],
      ['2026-03-05T22:00:00Z', {type: 'Tournament', date: '2026-03-05', buy_in: 50, cash_out: 1250, game: 'NLH'}],
      ['2026-04-01T21:00:00Z', {type: 'Cash', date: '2026-04-01', buy_in: 300, cash_out: 0}],
    ];
    for (const [when, fields] of log) {
      await s.setClock(at(when));  // the program logs the session at its clock
      assert.equal((await s.call('add_session', fields)).ok, true);
    }
    await s.setClock(at('2026-06-01T12:00:00Z'));
    await s.load();
    await openReports(s.page);
  });
  after(async () => { await s.close(); });
  afterEach(() => assert.deepEqual(s.problems, [], 'no console errors'));

  test('winning and losing sessions apart, the estimate labelled as one, the logged count and its list', async () => {
    const {page} = s;
    await expect.text(page, '#tax-title', 'Tax year 2026');
    assert.deepEqual(await page.$$eval('#tax-totals > div', (ds) => ds.map((d) => [d.children[0].textContent, d.children[1].textContent])),
      [['Winning sessions', '2'], ['Gross winnings', '+1,700'], ['Losing sessions', '2'], ['Gross losses', '−450'], ['Profit', '+1,250']]);
    // The default rule sets no losses against the winnings.
    await expect.text(page, '#tax-rule', 'Losses not set against winnings');
    assert.deepEqual(await kv(page, 'tax-estimate'), [['Gross winnings', '1,700'],
      ['Losses', '450'], ['Losses set against them', '0'], ['Winnings left (estimate)', '1,700']]);
    await expect.text(page, '#tax-estimate-note', 'An estimate from the sessions above, not advice: no losses are set ' +
      'against the winnings. Expenses are not in it. Which rule applies to you, and what else counts, depends on where you live.');
    // 1 Feb logged on 5 Feb: late; the others on their day.
    await expect.text(page, '#tax-logged', '3 of 4 sessions logged within 24 hours of the day played');
    assert.deepEqual(await page.$$eval('#tax-late tbody td', (c) => c.map((x) => x.textContent)),
      ['Feb 1, 2026', 'Cash', '<b>Club</b>', '−150', await page.evaluate(() => {
        const d = new Date('2026-02-05T09:00:00Z');
        return 'Feb ' + d.getDate() + ' ' + String(d.getHours()).padStart(2, '0') + ':' + String(d.getMinutes()).padStart(2, '0');
      })]);
    assert.equal(await page.$$eval('#rep-tax-year b', (n) => n.length), 0, 'record text stays text');
    await expect.text(page, '#tax-large-empty', 'Not listed: no large-win threshold is set.');
  });

  test('the session dialog says when a session was logged and how, and its save leaves that alone', async () => {
    const {page} = s;
    await page.click('#view-tab-sessions');
    await page.click('#session-body tr:last-child .edit');  // the oldest: 10 January
    await expect.visible(page, '#session-dialog');
    const expected = await page.evaluate(() => new Date('2026-01-10T20:00:00Z').toLocaleString(undefined, {dateStyle: 'medium', timeStyle: 'short'}));
    await expect.text(page, '#f-logged-at', expected);
    await expect.text(page, '#f-logged-how', '(entered by hand)');
    await page.fill('#f-cash-out', '650');
    await page.click('#session-save');
    await expect.visible(page, '#session-dialog', false);
    const record = (await s.call('get_sessions', null)).find((r) => r.date === '2026-01-10');
    assert.deepEqual([record.cash_out, record.logged_at, record.logged_how], [650, '2026-01-10T20:00:00.000Z', 'entered']);
    await page.click('#session-body tr:last-child .edit');
    await page.fill('#f-cash-out', '600');
    await page.click('#session-save');
    await expect.visible(page, '#session-dialog', false);
    await openReports(page);
  });

  test('the threshold and the loss rule are set from the page, kept, and drive the figures', async () => {
    const {page} = s;
    await page.fill('#tax-threshold', '500');
    await page.press('#tax-threshold', 'Enter');
    await expect.text(page, '#tax-large-empty', '2 sessions won 500 or more, +1,700 together.');
    assert.deepEqual(await page.$$eval('#tax-large tbody tr', (rows) => rows.map((r) => r.children[0].textContent)),
      ['Jan 10, 2026', 'Mar 5, 2026'], 'a win of exactly the threshold is a large win');

    for (const [rule, set, left] of [['up_to_winnings', '450', '1,250'], ['us_90_percent', '405', '1,295']]) {
      await page.selectOption('#tax-loss-rule', rule);
      await page.waitForFunction((v) => document.querySelector('#tax-estimate dd:nth-of-type(3)').textContent === v, set);
      await expect.text(page, '#tax-estimate dd:nth-of-type(4)', left);
    }
    assert.deepEqual(await s.call('get_tax_year_settings').then((r) => [r.large_win_threshold, r.loss_rule]), [500, 'us_90_percent']);

    // Kept across a reload of the page.
    await s.load();
    await openReports(page);
    // The settings are read beside the summary, so they may come a moment after it.
    await page.waitForFunction(() => document.querySelector('#tax-loss-rule').options.length > 0);
    assert.equal(await page.inputValue('#tax-threshold'), '500');
    assert.equal(await page.inputValue('#tax-loss-rule'), 'us_90_percent');

    // A threshold that is no amount is refused in words, and nothing changes.
    await page.fill('#tax-threshold', '-5');
    await page.press('#tax-threshold', 'Enter');
    await expect.text(page, '#tax-error', 'The large-win threshold must be an amount above 0.');
    assert.equal((await s.call('get_tax_year_settings')).large_win_threshold, 500);
    // Emptied, the list is off again.
    await page.fill('#tax-threshold', '');
    await page.press('#tax-threshold', 'Enter');
    await expect.text(page, '#tax-large-empty', 'Not listed: no large-win threshold is set.');
    await expect.visible(page, '#tax-error', false);
  });
});

// A year of 1,000 sessions: three a day or so, at long and short places,
// most logged that evening, every tenth three days later.
function yearOf1000() {
  const places = ['Bellagio', 'Home game', 'The Venetian Resort Las Vegas, Poker Room Main Floor', 'PokerStars', 'Aria'];
  const sessions = [];
  for (let i = 0; i < 1000; i += 1) {
    const day = new Date(Date.UTC(2026, 0, 1) + Math.floor(i * 0.36) * 86400000);
    const date = day.toISOString().slice(0, 10);
    const tournament = i % 5 === 4;
    const swing = Math.round(Math.sin(i * 1.7) * 420 + 60);
    const fields = tournament
      ? {type: 'Tournament', date, buy_in: 109, cash_out: swing > 250 ? 650 : 0, hours: 5, game: 'NLH',
        location: places[i % places.length], start_time: '12:00'}
      : {type: 'Cash', date, buy_in: 500, cash_out: 500 + swing, hours: 2 + (i % 5) * 0.5, small_blind: 2, big_blind: 5,
        game: i % 3 ? 'NLH' : 'PLO', location: places[i % places.length],
        start_time: String(10 + (i % 12)).padStart(2, '0') + ':30'};
    const logged = day.getTime() + (i % 10 === 9 ? 3 * 86400000 : 0) + 22 * 3600000;
    sessions.push([logged, fields]);
  }
  return sessions;
}

describe('the PDF of a year of 1,000 sessions with the tax year and the diary', () => {
  let s;
  let folder;
  const ROWS_PER_PAGE = 40;
  before(async () => {
    s = await open();
    folder = fs.mkdtempSync(path.join(os.tmpdir(), 'varnio-diary-pdf-'));
    for (const [logged, fields] of yearOf1000()) {
      await s.setClock(logged);
      const result = await s.call('add_session', fields);
      assert.equal(result.ok, true, JSON.stringify(result));
    }
    await s.setClock(Date.parse('2027-01-05T12:00:00Z'));
    await s.load();
    await openReports(s.page);
  });
  after(async () => {
    await s.close();
    fs.rmSync(folder, {recursive: true, force: true});
  });
  afterEach(() => assert.deepEqual(s.problems, [], 'no console errors'));

  test('without the diary asked for, the PDF is the summary alone', async () => {
    await expect.text(s.page, '#rep-diary', '');
    const file = path.join(folder, 'summary.pdf');
    await s.page.pdf({path: file, format: 'A4', margin: {top: '12mm', right: '12mm', bottom: '12mm', left: '12mm'}, printBackground: true});
    assert.match(execFileSync('pdfinfo', [file], {encoding: 'utf8'}), /^Pages:\s+2$/m);
  });

  for (const format of ['A4', 'Letter']) {
    test(`on ${format}: the tax year, then 25 diary pages of 40 rows each, headed and numbered, no row cut`, async () => {
      const {page} = s;
      if (!(await page.isChecked('#tax-in-pdf'))) await page.check('#tax-in-pdf');
      await page.waitForFunction(() => document.querySelector('#rep-diary').dataset.state === 'ready');
      const file = path.join(folder, `diary-${format}.pdf`);
      await page.pdf({path: file, format, margin: {top: '12mm', right: '12mm', bottom: '12mm', left: '12mm'}, printBackground: true});
      const total = 3 + Math.ceil(1000 / ROWS_PER_PAGE);
      assert.match(execFileSync('pdfinfo', [file], {encoding: 'utf8'}), new RegExp(`^Pages:\\s+${total}$`, 'm'));
      const pages = execFileSync('pdftotext', ['-layout', file, '-'], {encoding: 'utf8'}).split('\f').slice(0, total);
      pages.forEach((text, i) => assert.match(text, new RegExp(`Page ${i + 1} of ${total}`), `page ${i + 1} is numbered`));
      assert.match(pages[0], /Year summary 2026/);
      assert.match(pages[2], /Tax year 2026/);
      assert.match(pages[2], /900 of 1,000 sessions logged within 24\s/);
      assert.match(pages[2], /90 % of losses up to the winnings|Losses not set against winnings/);
      assert.match(pages[2], /not advice/);
      let rows = 0;
      for (let i = 3; i < total; i += 1) {
        const text = pages[i];
        assert.match(text, /Date\s+Start\s+Hours\s+Place\s+Game and stakes\s+Buy-in\s+Cash-out\s+Result\s+Logged at/i,
          `page ${i + 1} repeats the table's header`);
        assert.match(text, i === 3 ? /Diary 2026\s/ : /Diary 2026 \(continued\)/);
        // A row begins with its date and ends with when it was logged.
        const lines = text.split('\n').filter((line) => /^\s*[A-Z][a-z]{2} \d{1,2}\s+\d\d:\d\d\s/.test(line));
        assert.equal(lines.length, ROWS_PER_PAGE, `page ${i + 1} holds whole rows only`);
        for (const line of lines) assert.match(line, /(Jan|Feb|Mar|Apr|May|Jun|Jul|Aug|Sep|Oct|Nov|Dec) \d{1,2}(, 2027)? \d\d:\d\d\s*$/,
          `a row is whole: ${line}`);
        rows += lines.length;
      }
      assert.equal(rows, 1000, 'every session is in the diary once');
      assert.doesNotMatch(pages.join(''), /Save as PDF|Large wins from|Tax year and diary in the PDF/, 'no controls are printed');
      fs.mkdirSync(SCREENSHOT_DIR, {recursive: true});
      execFileSync('pdftoppm', ['-r', '60', '-png', file, path.join(SCREENSHOT_DIR, `diary-pdf-${format}`)]);
    });
  }

  test('unticked, the diary leaves the page and the numbering is the summary\'s again', async () => {
    const {page} = s;
    await page.uncheck('#tax-in-pdf');
    await expect.text(page, '#rep-diary', '');
    assert.deepEqual(await page.$$eval('#reports .rep-page-no', (n) => n.map((x) => x.textContent)), ['Page 1 of 2', 'Page 2 of 2']);
  });
});
