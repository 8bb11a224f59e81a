// Stakes, tournament details and tags in the page: the dialog's fields (stakes
// as "2/5", a buy-in per bullet, tags with suggestions from the tags in use),
// the list's "2/5 PLO" badge and tag chips, the tag filter, and the
// tournament figures and verdict of Insights; screenshots at both sizes.
'use strict';
const {describe, test, before, after, afterEach} = require('node:test');
const assert = require('node:assert/strict');
const {open} = require('../support/harness');
const expect = require('../support/expect');

const NBSP = '\u00a0';
const chips = (page) => page.$$eval('#session-body tr', (rows) => rows.map((r) =>
  [...r.querySelectorAll('.tag-chip')].map((c) => c.textContent)));
const badges = (page) => page.$$eval('#session-body tr [data-game]', (n) => n.map((b) => b.textContent));

describe('tournaments, stakes and tags in the page', () => {
  let s;
  before(async () => { s = await open(); await s.load(); });
  after(async () => { await s.close(); });
  afterEach(() => assert.deepEqual(s.problems, [], 'no console errors'));

  test('a tournament with every detail: the buy-in per bullet, the place, add-ons and bounties', async () => {
    const {page} = s;
    await page.click('#add-btn');
    await expect.visible(page, '#session-dialog');
    await page.selectOption('#f-type', 'Tournament');
    // The cash-only stakes give way to the tournament's details.
    await expect.visible(page, '#f-finish-position');
    await expect.visible(page, '#f-stakes', false);
    await page.fill('#f-date', '2024-07-01');
    await page.fill('#f-location', 'Aria');
    await page.fill('#f-buy-in', '55 x 2');
    await expect.text(page, '#f-buy-in-note', '2 bullets of 55: a buy-in of 110.');
    await page.fill('#f-cash-out', '1450');
    await expect.text(page, '#f-preview', 'Profit +1,340');
    await page.fill('#f-field-size', '180');
    await page.fill('#f-finish-position', '3');
    await page.fill('#f-addons', '1');
    await page.fill('#f-bounties', '250');
    await page.fill('#f-game', 'NLH');
    await page.fill('#f-tags', 'deep run, final table');
    await page.click('#session-save');
    await expect.visible(page, '#session-dialog', false);
    await expect.count(page, '#session-body tr .tag-chip', 2);

    const [record] = await s.call('get_sessions', null);
    assert.deepEqual(
      [record.buy_in, record.cash_out, record.field_size, record.finish_position, record.entries, record.addons, record.bounties,
        record.tags],
      [110, 1450, 180, 3, 2, 1, 250, 'deep run, final table']);
    assert.deepEqual(await chips(page), [['deep run', 'final table']]);
    assert.deepEqual(await badges(page), ['NLH']);

    // A place past the field is refused under the field, in the program's words.
    await page.click('#session-body tr .edit');
    await expect.visible(page, '#session-dialog');
    assert.equal(await page.inputValue('#f-entries'), '2');
    await page.fill('#f-finish-position', '181');
    await page.click('#session-save');
    await expect.text(page, '#f-finish-position-note', 'Finish position must not be more than the field size.');
    await page.keyboard.press('Escape');
    await page.click('#session-discard-go');
    await expect.visible(page, '#session-dialog', false);
  });

  test('stakes typed key by key fill the whole game, never one the player typed', async () => {
    const {page} = s;
    await page.click('#add-btn');
    await expect.visible(page, '#session-dialog');
    await page.selectOption('#f-type', 'Cash');
    await page.fill('#f-game', '');
    await page.type('#f-stakes', '1/2 NLH');
    assert.equal(await page.inputValue('#f-game'), 'NLH', 'the whole word, not "N"');
    // Typed back to the blinds alone, the game the stakes filled goes with them.
    for (let i = 0; i < 4; ++i) await page.press('#f-stakes', 'Backspace');
    assert.equal(await page.inputValue('#f-game'), '');
    // A game typed by hand stays whatever the stakes say.
    await page.fill('#f-game', 'Omaha');
    await page.fill('#f-stakes', '');
    await page.type('#f-stakes', '2/5 PLO');
    assert.deepEqual([await page.inputValue('#f-game'), await page.inputValue('#f-big-blind')], ['Omaha', '5']);
    await page.click('#session-dialog [data-close]');
    await expect.visible(page, '#session-dialog', false);
  });

  test('a cash session "2/5 PLO" with tags chosen from the tags in use', async () => {
    const {page} = s;
    await page.click('#add-btn');
    await expect.visible(page, '#session-dialog');
    await page.selectOption('#f-type', 'Cash');
    await page.fill('#f-date', '2024-07-02');
    await page.fill('#f-buy-in', '1000');
    await page.fill('#f-cash-out', '1600');
    await page.fill('#f-hours', '5');
    // Stakes with the game: the blinds and the game are filled in.
    await page.fill('#f-stakes', '$2/$5 PLO');
    assert.deepEqual([await page.inputValue('#f-small-blind'), await page.inputValue('#f-big-blind'), await page.inputValue('#f-game')],
      ['2', '5', 'PLO']);
    // The tags of the tournament are offered; a click adds one.
    const offered = await page.$$eval('#tag-suggest button', (b) => b.map((x) => x.dataset.tag));
    assert.deepEqual(offered.sort(), ['deep run', 'final table']);
    await page.fill('#f-tags', 'tilt');
    await page.click('#tag-suggest button[data-tag="deep run"]');
    assert.equal(await page.inputValue('#f-tags'), 'tilt, deep run');
    await expect.count(page, '#tag-suggest button', 1);
    await page.click('#session-save');
    await expect.visible(page, '#session-dialog', false);
    await expect.count(page, '#session-body tr', 2);
    assert.deepEqual(await badges(page), ['2/5 PLO', 'NLH']);
    assert.deepEqual(await chips(page), [['deep run', 'tilt'], ['deep run', 'final table']]);
    const [cash] = await s.call('get_sessions', {type: 'Cash'});
    assert.deepEqual([cash.small_blind, cash.big_blind, cash.straddle, cash.tags], [2, 5, null, 'deep run, tilt']);

    // Opened again, the stakes read back as they were typed.
    await page.click('#session-body tr[data-index="0"] .edit');
    assert.equal(await page.inputValue('#f-stakes'), '2/5');
    await page.keyboard.press('Escape');
    await expect.visible(page, '#session-dialog', false);
  });

  test('the tag filter narrows the list, the figures and Insights; "by tag" lists every tag', async () => {
    const {page} = s;
    const choices = await page.$$eval('#tag-filter option', (o) => o.map((x) => x.value));
    assert.deepEqual(choices, ['', 'deep run', 'final table', 'tilt']);
    await page.click('#more-filters');  // the tag filter folds below 1366 px
    await page.selectOption('#tag-filter', 'tilt');
    await expect.count(page, '#session-body tr', 1);
    await expect.text(page, '#total-profit', '+600');
    await expect.visible(page, '#clear-filters');
    await page.selectOption('#tag-filter', 'deep run');
    await expect.count(page, '#session-body tr', 2);
    await expect.text(page, '#total-profit', '+1,940');
    await page.click('#view-tab-insights');
    await page.waitForFunction(() => document.querySelectorAll('#ins-tags tbody tr').length === 3);
    const rows = await page.$$eval('#ins-tags tbody tr', (r) => r.map((x) => [...x.children].map((c) => c.textContent)));
    assert.deepEqual(rows.map((r) => r[0]), ['deep run', 'final table', 'tilt']);
    await expect.text(page, '#ins-game-stakes tbody tr td', '2/5 PLO');
    await page.click('#clear-filters');
    await expect.count(page, '#ins-tags tbody tr', 3);
    await page.click('#view-tab-overview');
    await expect.count(page, '#session-body tr', 2);
  });

  test('the tournament verdict and figures with the Tournaments filter', async () => {
    const {page} = s;
    for (const [buyIn, cashOut, place] of [[55, 0, 120], [55, 300, 12], [109, 0, 90]]) {
      const r = await s.call('add_session', {type: 'Tournament', date: '2024-07-0' + (3 + place % 5), buy_in: buyIn, cash_out: cashOut,
        field_size: 180, finish_position: place});
      assert.equal(r.ok, true);
    }
    await page.click('#type-filter [data-type="Tournament"]');
    await page.click('#view-tab-insights');
    // Σ buy-in 110 + 55 + 55 + 109 = 329, profit 1340 − 55 + 245 − 109 = 1421: ROI 431.9 %.
    await page.waitForFunction(() => /^Too early to tell: your ROI of \+431\.9/.test(document.querySelector('#ins-headline').textContent));
    const headline = await page.textContent('#ins-headline');
    assert.match(headline, new RegExp('In the money in 2 of 4 tournaments \\(50\\.0' + NBSP + '%\\)\\. At this ROI and swing, about [\\d,]+ more tournaments? would tell\\.$'));
    await expect.text(page, '#ins-final-tables', '1');
    await expect.text(page, '#ins-tourn-wins', '0');
    // (3/180 + 120/180 + 12/180 + 90/180) / 4 · 100 = 31.25 → 31.3 (ties to even on the exact value 31.25 → 31.2).
    const finish = await page.textContent('#ins-finish');
    assert.match(finish, /^top 31\.[23] %$/);
    await expect.text(page, '#ins-bullets', '1.25');
    await expect.text(page, '#ins-bounty-share', '14.3 %');  // 250 of 1,750
    await expect.text(page, '#ins-biggest', '1,450');
    assert.match(await page.getAttribute('#ins-biggest', 'title'), /^3rd of 180, /);
    const levels = await page.$$eval('#ins-buy-in-levels tbody tr', (r) => r.map((x) => x.children[0].textContent));
    // 110 in two bullets is 55 a bullet: with the 55s and the 109, every one is at the mid level.
    assert.deepEqual(levels, ['Mid (from 55)']);
    await page.click('#type-filter [data-type="All"]');
    await page.click('#view-tab-overview');
  });
});

describe('tournaments and tags: screenshots for review', () => {
  for (const [width, height] of [[1280, 820], [960, 640]]) {
    test(`${width}×${height}: the dialog of a tournament, the list with chips, the tournament figures`, async () => {
      const s = await open({viewport: {width, height}});
      try {
        const add = async (fields) => assert.equal((await s.call('add_session', fields)).ok, true);
        await add({type: 'Cash', date: '2024-07-02', buy_in: 1000, cash_out: 1600, hours: 5, small_blind: 2, big_blind: 5, game: 'PLO',
          tags: 'tilt, deep run, good table, late'});
        await add({type: 'Cash', date: '2024-07-03', buy_in: 300, cash_out: 210, hours: 3, small_blind: 1, big_blind: 2, straddle: 4,
          game: 'NLH', tags: 'tilt'});
        await add({type: 'Tournament', date: '2024-07-01', buy_in: 110, cash_out: 1450, field_size: 180, finish_position: 3, entries: 2,
          addons: 1, bounties: 250, game: 'NLH', tags: 'deep run, final table'});
        await s.load();
        const {page} = s;
        await page.click('#view-tab-sessions');
        await expect.count(page, '#session-body tr', 3);
        await s.screenshot(`tournaments-list-${width}x${height}.png`);
        // The chips stay inside the type column: no row grows taller.
        const heights = await page.$$eval('#session-body tr', (r) => r.map((x) => Math.round(x.getBoundingClientRect().height)));
        assert.equal(new Set(heights).size, 1, 'rows of one height: ' + heights);
        await page.click('#session-body tr[data-index="2"] .edit');
        await expect.visible(page, '#session-dialog');
        await s.screenshot(`tournaments-dialog-${width}x${height}.png`);
        // The whole form fits the window: Save is in view without scrolling the page.
        const save = await page.locator('#session-save').boundingBox();
        assert.ok(save && save.y + save.height <= height, 'Save in view');
        await page.keyboard.press('Escape');
        await expect.visible(page, '#session-dialog', false);
        // A cash session: its stakes in the row of their own.
        await page.click('#session-body tr[data-index="1"] .edit');
        await expect.visible(page, '#f-stakes');
        assert.equal(await page.inputValue('#f-stakes'), '2/5');
        await s.screenshot(`tournaments-dialog-cash-${width}x${height}.png`);
        await page.keyboard.press('Escape');
        await expect.visible(page, '#session-dialog', false);
        await page.click('#type-filter [data-type="Tournament"]');
        await page.click('#view-tab-insights');
        await expect.text(page, '#ins-biggest', '1,450');
        await page.evaluate(() => document.querySelector('#insights').scrollIntoView({block: 'start'}));
        await page.evaluate(() => window.scrollBy(0, -70));
        await s.screenshot(`tournaments-insights-${width}x${height}.png`);
        await page.evaluate(() => document.querySelector('#ins-buy-in-levels').scrollIntoView({block: 'center'}));
        await s.screenshot(`tournaments-insights-tables-${width}x${height}.png`);
        const cut = await expect.cutTexts(page, '#insights dd, #insights .big');
        assert.deepEqual(cut, []);
        assert.deepEqual(s.problems, []);
      } finally {
        await s.close();
      }
    });
  }
});
