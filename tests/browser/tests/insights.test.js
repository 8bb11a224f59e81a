// The Insights view of the real page over the real program: the confidence
// figures for a log worked out by hand, the month bars and their hover, the
// top lists opening their session, the hands-per-hour setting, and the view
// with a long log at the two review sizes.
'use strict';
const {describe, test, before, after, afterEach} = require('node:test');
const assert = require('node:assert/strict');
const {open} = require('../support/harness');
const {seedSeason} = require('../support/seed');
const expect = require('../support/expect');

// Three cash sessions with hours, worked out in tests/figures/insights_test.cpp:
// w = 30 /h, σ = 54.16, P(winner) = 0.866, 13 hours to prove, σ in bb/100 = 57.7;
// risk of ruin with a bankroll of 100: 0.1293; 146.46 for a 5 % risk.
const KNOWN = [
  {type: 'Cash', date: '2024-01-01', buy_in: 100, cash_out: 200, hours: 2, big_blind: 2, location: 'Aria'},
  {type: 'Cash', date: '2024-01-02', buy_in: 100, cash_out: 50, hours: 1, big_blind: 2, location: '<b>Bellagio</b>'},
  {type: 'Cash', date: '2024-02-03', buy_in: 100, cash_out: 170, hours: 1},
  {type: 'Tournament', date: '2024-02-10', buy_in: 100, cash_out: 0, location: 'Aria'},
  {type: 'Tournament', date: '2024-03-05', buy_in: 100, cash_out: 350},
];

describe('the Insights view for a known log', () => {
  let s;
  before(async () => {
    s = await open();
    for (const fields of KNOWN) assert.equal((await s.call('add_session', fields)).ok, true);
    await s.call('set_bankroll', 100);
    await s.load();
    await s.page.click('#view-tab-insights');
  });
  after(async () => { await s.close(); });
  afterEach(() => assert.deepEqual(s.problems, [], 'no console errors'));

  test('the confidence figures in plain words, with the small-sample warning', async () => {
    const {page} = s;
    await expect.text(page, '#ins-headline', 'You are a winning player with 87\u00a0% confidence — about 9 more hours to be sure at 95\u00a0%.');
    await expect.text(page, '#ins-cash-note', 'Fewer than 30 hours: not enough data to trust these figures yet.');
    await expect.text(page, '#ins-hourly', '+30 /h');
    await expect.text(page, '#ins-ci', '−23.08 to +83.08 /h');
    await expect.text(page, '#ins-sd', '54.16 /h');
    await expect.text(page, '#ins-bb-sd', '57.7 bb');
    await expect.text(page, '#ins-hours', '4 h');
    await expect.text(page, '#ins-cash-sessions', '3');
    await expect.text(page, '#ins-ror', '12.93 %');
    await expect.text(page, '#ins-b5', '146.46');
    // Tournaments −100 and +250: ROI 75 %, r = −100 % and +250 %, s = 247.49, 1.96·s/√2 = 343 → [−268.0, 418.0],
    // whose lower end stops at −100 %: no tournament loses more than its buy-in.
    await expect.text(page, '#ins-roi', '+75.0 %');
    await expect.text(page, '#ins-roi-range', '95 % range −100.0 % to 418.0 %');
    await expect.text(page, '#ins-itm', '1 (50.0 %)');
    await expect.text(page, '#ins-tourn-note', 'Fewer than 30 tournaments: not enough data.');
    // Running sums 100, 50, 120, 20, 270: the deepest fall is 100, from Feb 3 to Feb 10.
    await expect.text(page, '#ins-dd-max', '−100');
    await expect.text(page, '#ins-dd-when', 'Feb 3, 2024 → Feb 10, 2024');
    await expect.text(page, '#ins-dd-now', '0');
    // Record text stays text.
    assert.equal(await page.$$eval('#insights b', (n) => n.length), 0);
    assert.deepEqual(await page.$$eval('#ins-locations tbody td.name', (cells) => cells.map((c) => c.textContent)),
      ['Aria', '<b>Bellagio</b>']);
  });

  test('month bars show each month\'s figures on hover; weekdays and stakes list their groups', async () => {
    const {page} = s;
    await expect.count(page, '#ins-months rect.ins-bar', 3);
    await expect.count(page, '#ins-weekdays rect.ins-bar', 3);  // Monday, Tuesday, Saturday
    await page.hover('#ins-months rect.ins-bar[data-key="2024-02"]');
    await expect.visible(page, '#ins-months .tip');
    // February: +70 cash (1 h) and −100 tournament.
    assert.equal(await page.textContent('#ins-months .tip .t-head'), 'Feb 2024');
    const tip = await page.$$eval('#ins-months .tip dd', (dds) => dds.map((d) => d.textContent));
    assert.deepEqual(tip, ['−30', '2', '1', '1.0', '+70 /h']);
    await page.mouse.move(0, 0);
    await expect.visible(page, '#ins-months .tip', false);
    assert.deepEqual(await page.$$eval('#ins-stakes tbody tr', (rows) => rows.map((r) => r.textContent)),
      ['22+50+16.67+33.3']);  // stake 2: +50 over 3 h; (50 − 25) bb over 75 hands
  });

  test('a top win opens its session; a top loss too', async () => {
    const {page} = s;
    await expect.count(page, '#ins-top-wins button', 3);
    await page.click('#ins-top-wins button >> nth=0');
    await expect.visible(page, '#session-dialog');
    await expect.text(page, '#session-title', 'Edit session');
    assert.equal(await page.inputValue('#f-cash-out'), '350');
    await page.keyboard.press('Escape');
    await expect.visible(page, '#session-dialog', false);
    await page.click('#ins-top-losses button >> nth=0');
    await expect.visible(page, '#session-dialog');
    assert.equal(await page.inputValue('#f-date'), '2024-02-10');
    await page.keyboard.press('Escape');
  });

  test('hands per hour: a bad value says why and keeps the old one; a good one recomputes', async () => {
    const {page} = s;
    assert.equal(await page.inputValue('#ins-hph'), '25');
    await page.fill('#ins-hph', '0');
    await page.press('#ins-hph', 'Enter');
    await expect.text(page, '#ins-hph-error', 'Hands per hour must be a number above 0 and at most 1000.');
    await page.fill('#ins-hph', 'lots');
    await page.press('#ins-hph', 'Enter');
    await expect.text(page, '#ins-hph-error', 'Hands per hour must be a number above 0 and at most 1000.');
    assert.equal((await s.call('get_insights', null)).hands_per_hour, 25);
    await page.fill('#ins-hph', '50');
    await page.press('#ins-hph', 'Enter');
    // 28.8675 · √(100/50) = 40.8.
    await expect.text(page, '#ins-bb-sd', '40.8 bb');
    await expect.visible(page, '#ins-hph-error', false);
    assert.equal(await page.inputValue('#ins-hph'), '50');
  });

  test('the filter narrows the insights; the bankroll editor updates the risk of ruin', async () => {
    const {page} = s;
    await page.click('#type-filter button[data-type="Tournament"]');
    // The question is answered for the tournaments, not with the cash-hours message.
    await expect.text(page, '#ins-headline', 'Too early to tell: your ROI of +75.0\u00a0% could still be above or below 0 (95\u00a0% range −100.0\u00a0% to 418.0\u00a0%). In the money in 1 of 2 tournaments (50.0\u00a0%). At this ROI and swing, about 40 more tournaments would tell.');
    await expect.count(page, '#ins-months rect.ins-bar', 2);
    await expect.text(page, '#ins-ror', '—');
    await page.click('#type-filter button[data-type="All"]');
    await expect.text(page, '#ins-ror', '12.93 %');
    await page.click('#view-tab-overview');  // the bankroll is set on its card
    await page.click('#bankroll-edit');
    await page.fill('#bankroll-input', '1000');
    await page.press('#bankroll-input', 'Enter');
    // exp(−2 · 30 · 1000 / 2933.33) = 1.3e-9: 0.00 %.
    await expect.text(page, '#ins-ror', '0.00 %');
  });
});

describe('Insights screenshots for review', () => {
  for (const [width, height] of [[1280, 820], [960, 640]]) {
    test(`${width}×${height} with 600 sessions`, async () => {
      const s = await open({viewport: {width, height}});
      try {
        await seedSeason(s, 600);
        await s.load();
        const {page} = s;
        await page.click('#view-tab-insights');
        await page.waitForFunction(() => document.querySelectorAll('#ins-months rect.ins-bar').length > 30);
        await page.evaluate(() => document.querySelector('#insights').scrollIntoView({block: 'start'}));
        await page.evaluate(() => window.scrollBy(0, -70));  // the sticky top bar
        await s.screenshot(`insights-${width}x${height}.png`);
        const bar = page.locator('#ins-months rect.ins-bar').nth(20);
        await bar.scrollIntoViewIfNeeded();
        await bar.hover();
        await expect.visible(page, '#ins-months .tip');
        await s.screenshot(`insights-${width}x${height}-months.png`);
        await page.evaluate(() => document.querySelector('#ins-stakes').scrollIntoView({block: 'center'}));
        await s.screenshot(`insights-${width}x${height}-tables.png`);
        // The view holds aggregates only: a bar per month and per weekday, never a node per record.
        assert.ok(await page.$$eval('#insights *', (n) => n.length) < 1500);
        // Nothing spills out of its box sideways.
        const spills = await page.$$eval('#insights .ins-box, #insights .ins-scroll', (boxes) =>
          boxes.filter((b) => b.scrollWidth > b.clientWidth + 1).map((b) => b.closest('.ins-box').querySelector('h3').textContent));
        assert.deepEqual(spills, []);
        // A table that scrolls shows whole rows: none is cut at the box's lower edge.
        const cutRows = await page.$$eval('#insights .ins-scroll', (boxes) => boxes.filter((b) => {
          const bottom = b.getBoundingClientRect().top + b.clientHeight;
          const rows = [...b.querySelectorAll('tbody tr')].map((r) => r.getBoundingClientRect());
          return rows.some((r) => r.top < bottom - 1 && r.bottom > bottom + 1);
        }).map((b) => b.closest('.ins-box').querySelector('h3').textContent));
        assert.deepEqual(cutRows, []);
        // No figure is cut short with "…" (names in the tables may be).
        // Measured to the fraction of a pixel: a text 0.5 px too wide is cut all the same.
        const cut = await expect.cutTexts(page, '#insights dd, #insights .big, #insights .sub');
        assert.deepEqual(cut, []);
        assert.ok(await page.evaluate(() => document.documentElement.scrollWidth <= window.innerWidth));
        assert.deepEqual(s.problems, []);
      } finally {
        await s.close();
      }
    });
  }
});
