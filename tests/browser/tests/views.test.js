// The page's views and what they say: the view switch, the list ordered and
// searched by the program, empty results said as such, figures that agree
// with each other, numbers shortened instead of cut, and the forms drawn for
// the dark theme.
'use strict';
const {describe, test, before, after, afterEach} = require('node:test');
const assert = require('node:assert/strict');
const {open} = require('../support/harness');
const {seedSeason, seedByImport} = require('../support/seed');
const expect = require('../support/expect');

// Cash at two places and blind 2, one with expenses, a tournament, a game and notes to search.
const LOG = [
  {type: 'Cash', date: '2024-01-01', buy_in: 100, cash_out: 200, hours: 2, big_blind: 2, location: 'Aria', game: 'NLH', expenses: 30},
  {type: 'Cash', date: '2024-01-02', buy_in: 100, cash_out: 50, hours: 1, big_blind: 2, location: 'Wynn', notes: 'aria regulars moved here'},
  {type: 'Cash', date: '2024-01-03', buy_in: 100, cash_out: 170, hours: 1, big_blind: 2, location: 'aria', game: 'PLO'},
  {type: 'Tournament', date: '2024-01-04', buy_in: 100, cash_out: 0, location: 'Wynn'},
  {type: 'Tournament', date: '2024-01-05', buy_in: 50, cash_out: 400, location: 'Bellagio', game: 'NLH'},
];
const profits = (page) => expect.column(page, 5);
const locations = (page) => expect.column(page, 2);
const cutTexts = expect.cutTexts;

describe('the views of a small log', () => {
  let s;
  before(async () => {
    s = await open();
    for (const fields of LOG) assert.equal((await s.call('add_session', fields)).ok, true);
    await s.call('set_bankroll', 500);
    await s.load();
  });
  after(async () => { await s.close(); });
  afterEach(() => assert.deepEqual(s.problems, [], 'no console errors'));

  test('the view switch shows one view at a time; the list is in reach from the first', async () => {
    const {page} = s;
    const shown = async () => ({
      cards: await page.isVisible('.cards'), chart: await page.isVisible('#chart-wrap'),
      list: await page.isVisible('#list-viewport'), insights: await page.isVisible('#insights'),
      filters: await page.isVisible('#type-filter'),
    });
    const table = [
      ['overview', {cards: true, chart: true, list: true, insights: false, filters: true}],
      ['sessions', {cards: false, chart: false, list: true, insights: false, filters: true}],
      ['insights', {cards: false, chart: false, list: false, insights: true, filters: true}],
      ['reports', {cards: false, chart: false, list: false, insights: false, filters: true}],
      ['bankroll', {cards: false, chart: false, list: false, insights: false, filters: false}],
    ];
    for (const [view, expected] of table) {
      await page.click('#view-tab-' + view);
      assert.deepEqual(await shown(), expected, view);
      assert.equal(await page.getAttribute('#view-tab-' + view, 'aria-selected'), 'true');
    }
    // The arrow keys move along the switch, round from the last to the first.
    await page.focus('#view-tab-bankroll');
    await page.keyboard.press('ArrowRight');
    assert.equal(await page.getAttribute('#view-tab-overview', 'aria-selected'), 'true');
    await page.keyboard.press('ArrowLeft');
    assert.equal(await page.getAttribute('#view-tab-bankroll', 'aria-selected'), 'true');
    // In the Sessions view the list starts within the first screen, above any analysis.
    await page.click('#view-tab-sessions');
    const top = await page.$eval('#list-viewport', (v) => v.getBoundingClientRect().top);
    assert.ok(top < 300, `the list starts ${top} px down`);
  });

  test('a click on a header orders the list by that column, read in that order by the program', async () => {
    const {page} = s;
    await page.click('#view-tab-sessions');
    await page.click('th[data-sort="profit"] button');
    // The newest is also the largest: wait for the second row, which differs.
    await expect.text(page, '#session-body tr:nth-child(2) td:nth-child(6)', '+100');
    assert.deepEqual(await profits(page), ['+350', '+100', '+70', '−50', '−100']);
    assert.equal(await page.getAttribute('th[data-sort="profit"]', 'aria-sort'), 'descending');
    await page.click('th[data-sort="profit"] button');
    await expect.text(page, '#session-body tr:first-child td:nth-child(6)', '−100');
    assert.equal(await page.getAttribute('th[data-sort="profit"]', 'aria-sort'), 'ascending');
    // Texts A to Z first, whatever the letter case; equal names keep the newest first.
    await page.click('th[data-sort="location"] button');
    await expect.text(page, '#session-body tr:first-child td:nth-child(3)', 'aria');
    assert.deepEqual(await locations(page), ['aria', 'Aria', 'Bellagio', 'Wynn', 'Wynn']);
    assert.equal(await page.getAttribute('th[data-sort="profit"]', 'aria-sort'), null);
    // Back to the newest first.
    await page.click('th[data-sort="date"] button');
    await expect.text(page, '#session-body tr:first-child td:first-child', 'Jan 5, 2024');
  });

  test('the search finds text in the location, the game or the notes', async () => {
    const {page} = s;
    await page.click('#view-tab-sessions');
    await page.fill('#list-search', 'ARIA');
    await expect.text(page, '#list-caption', '3 sessions found');
    assert.deepEqual((await expect.column(page, 0)).sort(), ['Jan 1, 2024', 'Jan 2, 2024', 'Jan 3, 2024']);
    await page.fill('#list-search', 'nlh');
    await expect.text(page, '#list-caption', '2 sessions found');
    await page.fill('#list-search', 'no such place');
    await expect.text(page, '#list-empty', 'No sessions with “no such place” in their location, game, notes or tags.');
    await expect.visible(page, '#list-empty');
    // The search narrows the filter.
    await page.fill('#list-search', 'wynn');
    await page.click('#type-filter button[data-type="Cash"]');
    await expect.text(page, '#list-caption', '1 session found');
    await page.click('#type-filter button[data-type="All"]');
    await page.fill('#list-search', '');
    await expect.text(page, '#list-caption', '5 sessions');
  });

  test('empty results are said as empty results, not as an empty log', async () => {
    const {page} = s;
    await page.click('#view-tab-overview');
    const cases = [
      [{from: '2030-01-01', to: ''}, 'No sessions match these filters.', false],
      [{from: '2024-01-04', to: '2024-01-02'}, 'From is after To: no session can match.', true],
    ];
    for (const [{from, to}, said, backwards] of cases) {
      await page.fill('#from-filter', from);
      await page.fill('#to-filter', to);
      await page.dispatchEvent('#to-filter', 'change');
      await expect.text(page, '#list-empty', said);
      await expect.text(page, '#chart-empty-head', said);
      await expect.text(page, '#ins-headline', said);
      await expect.visible(page, '#range-warning', backwards);
      assert.ok(!(await page.textContent('#chart-empty')).includes('Add a session'));
    }
    await page.click('#clear-filters');
    await expect.text(page, '#list-caption', '5 sessions');
  });

  test('the figures agree: bb/100 at the setting, the locations follow the filter, expenses beside profit', async () => {
    const {page} = s;
    await page.click('#view-tab-overview');
    // 50 − 25 + 35 = 60 bb over 4 h at blind 2: at 25 hands an hour that is 100 hands, 60.0 bb/100; at 50, 30.0.
    await expect.text(page, '#bb100', '+60.0');
    await s.call('set_hands_per_hour', 50);
    await page.click('#type-filter button[data-type="Cash"]');
    await expect.text(page, '#bb100', '+30.0');
    const stakes = await s.call('get_insights', {type: 'Cash'});
    assert.equal(stakes.by_stake[0].bb100, 30);  // the By-stake table says the same
    // The locations of the cash sessions only: Wynn's tournament is not counted.
    await expect.text(page, '#loc-caption', 'in these filters');
    const rows = await page.$$eval('#loc-body tr', (trs) => trs.map((tr) => [...tr.children].map((td) => td.textContent)));
    assert.deepEqual(rows, [['Aria', '1', '1', '+100'], ['aria', '1', '1', '+70'], ['Wynn', '1', '0', '−50']]);
    // Expenses: 30 of them, so net after expenses beside the profit and the hourly.
    await expect.text(page, '#net-profit', '+90');
    await expect.text(page, '#cash-net-hourly', '+22.50 /h');
    await expect.text(page, '#ins-net-hourly', '+22.50 /h');  // and under the win rate in Insights
    await page.click('#type-filter button[data-type="Tournament"]');
    await expect.visible(page, '#net-profit', false);
    await expect.text(page, '#loc-body tr:first-child td.name', 'Bellagio');
    await page.click('#type-filter button[data-type="All"]');
    await expect.text(page, '#loc-caption', 'all sessions');
    await s.call('set_hands_per_hour', 25);
  });

  test('risk of ruin: a winner with a bankroll of 0 is asked for one; the losing-rate words only for a losing rate', async () => {
    const {page} = s;
    await page.click('#view-tab-insights');
    await s.call('set_bankroll', 0);
    await page.click('#type-filter button[data-type="Cash"]');  // +120 over 4 h: a winner
    await expect.text(page, '#ins-ror-note', 'Set a bankroll above 0 to see your risk of ruin.');
    await expect.text(page, '#ins-ror', '—');
    await s.call('set_bankroll', 500);
    await page.click('#type-filter button[data-type="All"]');
  });
});

describe('a losing record keeps the losing-rate words', () => {
  test('a rate at or below 0 says any bankroll runs out', async () => {
    const s = await open();
    try {
      for (const [day, out, hours] of [[1, 50, 2], [2, 90, 1]])
        await s.call('add_session', {type: 'Cash', date: `2024-02-0${day}`, buy_in: 100, cash_out: out, hours});
      await s.call('set_bankroll', 0);
      await s.load();
      await s.page.click('#view-tab-insights');
      await expect.text(s.page, '#ins-ror', '100 %');
      await expect.text(s.page, '#ins-ror-note', 'At a losing rate any bankroll runs out in the end. Fewer than 30 hours: not enough data.');
      assert.deepEqual(s.problems, []);
    } finally {
      await s.close();
    }
  });
});

describe('numbers are shortened, never cut', () => {
  for (const [width, height] of [[1280, 820], [960, 640]]) {
    test(`${width}×${height}: cards and tables with millions and 12,000 sessions`, async () => {
      const s = await open({viewport: {width, height}});
      try {
        await seedByImport(s, 12000);
        await s.call('add_session', {type: 'Cash', date: '2024-05-01', buy_in: 100, cash_out: 12362100.55, hours: 3,
          big_blind: 2, location: 'Commerce Casino of the long name', expenses: 12.5});
        await s.call('set_bankroll', 101602.75);
        await s.load();
        const {page} = s;
        await expect.text(page, '#list-caption', '12,001 sessions');
        assert.deepEqual(await cutTexts(page, '.cards .num, .cards .big, #loc-body td.num'), []);
        assert.deepEqual(await page.$$eval('.card, .loc-scroll', (n) => n.filter((c) => c.scrollWidth > c.clientWidth).map((c) => c.textContent)), []);
        // What was shortened says the whole figure on hover.
        const shortened = await page.$$eval('.cards .fits[title], #loc-body td.num[title]', (nodes) => nodes.map((n) => [n.textContent, n.title]));
        for (const [text, full] of shortened) {
          assert.notEqual(text, full);
          assert.match(text, /^[+−]?[\d,.]+[kM]?( \/h)?$/, `${text} (${full})`);
        }
        if (width === 960) assert.ok(shortened.length > 0, 'at 960 px the millions are shortened');
        // The hourly keeps its unit.
        assert.match(await page.textContent('#cash-hourly'), / \/h$/);
        // Counts carry thousands separators everywhere.
        await page.click('#view-tab-insights');
        await page.waitForFunction(() => document.querySelectorAll('#ins-locations tbody tr').length > 0);
        const played = await page.$$eval('#ins-locations tbody tr td:nth-child(2), #ins-years tbody tr td:nth-child(2)', (tds) => tds.map((td) => td.textContent));
        assert.deepEqual(await cutTexts(page, '#insights dd, #insights .big'), []);
        assert.ok(played.some((t) => t.includes(',')), played.join(' '));
        assert.ok(played.every((t) => !/^\d{4,}$/.test(t)), played.join(' '));
        await page.click('#view-tab-overview');
        assert.deepEqual(s.problems, []);
      } finally {
        await s.close();
      }
    });
  }
});

describe('forms and the list at the narrow size', () => {
  test('placeholders are dimmer than values; empty dates say "any day"; selects are drawn dark', async () => {
    const s = await open({viewport: {width: 960, height: 640}});
    try {
      await s.call('add_session', LOG[0]);
      await s.load();
      const {page} = s;
      // Luminance of a CSS colour.
      const lightness = (rgb) => { const [r, g, b] = rgb.match(/\d+/g).map(Number); return 0.2126 * r + 0.7152 * g + 0.0722 * b; };
      await page.keyboard.press('n');
      await expect.visible(page, '#session-dialog');
      const placeholder = await page.$eval('#f-hours', (n) => getComputedStyle(n, '::placeholder').color);
      const value = await page.$eval('#f-hours', (n) => getComputedStyle(n).color);
      assert.ok(lightness(placeholder) < 0.5 * lightness(value), `placeholder ${placeholder}, value ${value}`);
      // In the page's own faint colour, not the engine's default (WebKitGTK's is as bright as a value).
      const faint = await page.evaluate(() => {
        const probe = document.body.appendChild(Object.assign(document.createElement('span'), {style: 'color: var(--faint)'}));
        const colour = getComputedStyle(probe).color;
        probe.remove();
        return colour;
      });
      assert.equal(placeholder, faint);
      await page.keyboard.press('Escape');
      // An empty date filter shows "any day" and hides what the field itself draws.
      for (const id of ['#from-filter', '#to-filter']) {
        await expect.visible(page, `${id} + .date-any`);
        assert.equal(await page.$eval(id, (n) => getComputedStyle(n).color), 'rgba(0, 0, 0, 0)');
      }
      await page.fill('#from-filter', '2024-01-01');
      await page.dispatchEvent('#from-filter', 'change');
      await expect.visible(page, '#from-filter + .date-any', false);
      assert.notEqual(await page.$eval('#from-filter', (n) => getComputedStyle(n).color), 'rgba(0, 0, 0, 0)');
      for (const id of ['#game-filter', '#location-filter', '#f-type']) {
        const look = await page.$eval(id, (n) => [getComputedStyle(n).appearance, getComputedStyle(n).backgroundColor]);
        assert.equal(look[0], 'none', id);
        assert.ok(lightness(look[1]) < 60, `${id} background ${look[1]}`);
      }
      assert.deepEqual(s.problems, []);
    } finally {
      await s.close();
    }
  });

  test('at 960 px the row buttons are whole and a toast does not cover them', async () => {
    const s = await open({viewport: {width: 960, height: 640}});
    try {
      await s.call('add_session', {...LOG[0], location: ('A very long location name that takes room in the list, '.repeat(2)).slice(0, 100)});
      await s.call('add_session', LOG[1]);
      await s.load();
      const {page} = s;
      await page.click('#view-tab-sessions');
      const box = await page.$eval('#list-viewport', (v) => { const r = v.getBoundingClientRect(); return {left: r.left, right: r.left + v.clientWidth}; });
      // Deleting a row shows a toast; the other row's buttons stay whole and uncovered.
      await page.click('#session-body tr:nth-child(2) .del');
      await page.click('#delete-confirm');
      await expect.count(page, '#session-body tr', 1);
      await expect.visible(page, '.toast');
      const toast = await page.$eval('.toast', (t) => t.getBoundingClientRect().toJSON());
      for (const selector of ['#session-body tr:first-child .edit', '#session-body tr:first-child .del']) {
        const b = await page.$eval(selector, (n) => n.getBoundingClientRect().toJSON());
        assert.ok(b.left >= box.left && b.right <= box.right + 0.5, `${selector} at ${b.left}–${b.right}, list ${box.left}–${box.right}`);
        const covered = b.left < toast.right && b.right > toast.left && b.top < toast.bottom && b.bottom > toast.top;
        assert.ok(!covered, `${selector} under the toast`);
        assert.equal(await page.$eval(selector, (n) => n.scrollWidth <= n.clientWidth), true, selector);
      }
      assert.deepEqual(s.problems, []);
    } finally {
      await s.close();
    }
  });
});

describe('screenshots of the views for review', () => {
  for (const [width, height] of [[1280, 820], [960, 640]]) {
    test(`${width}×${height}: overview, sessions and insights with 600 sessions`, async () => {
      const s = await open({viewport: {width, height}});
      try {
        await seedSeason(s, 600);
        await s.load();
        const {page} = s;
        await page.waitForFunction(() => document.querySelectorAll('#session-body tr:not(.loading)').length > 5);
        await s.screenshot(`view-overview-${width}x${height}.png`);
        await page.click('#view-tab-sessions');
        await page.click('th[data-sort="profit"] button');
        await page.waitForFunction(() => document.querySelector('th[data-sort="profit"]').getAttribute('aria-sort') === 'descending' &&
          document.querySelectorAll('#session-body tr:not(.loading)').length > 5);
        await s.screenshot(`view-sessions-${width}x${height}.png`);
        await page.click('#view-tab-insights');
        await page.waitForFunction(() => document.querySelectorAll('#ins-months rect.ins-bar').length > 10);
        await s.screenshot(`view-insights-${width}x${height}.png`);
        assert.ok(await page.evaluate(() => document.documentElement.scrollWidth <= window.innerWidth));
        assert.deepEqual(s.problems, []);
      } finally {
        await s.close();
      }
    });
  }
});
