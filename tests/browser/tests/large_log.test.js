// A log of 100,000 sessions: the page holds only what is in view, and the
// list, the chart cursor and the filters still say the right thing.
'use strict';
const {describe, test, before, after, afterEach} = require('node:test');
const assert = require('node:assert/strict');
const {open} = require('../support/harness');
const {seedByImport} = require('../support/seed');
const expect = require('../support/expect');

const SESSIONS = 100000;
// Reads over 100,000 records take a while on a loaded machine: waits allow for it.
const LONG = 60000;
const signed = (v) => (v > 0 ? '+' : v < 0 ? '−' : '') + new Intl.NumberFormat('en-US', {maximumFractionDigits: 2,
  minimumFractionDigits: Number.isInteger(v) ? 0 : 2}).format(Math.abs(v));

// Scrolls the list so that row `index` (from 0) is in the middle of the view,
// and waits until it is drawn with its record.
async function scrollToRow(page, index) {
  await page.$eval('#list-viewport', (v, i) => {
    const row = document.querySelector('#session-body tr');
    v.scrollTop = i * (row ? row.getBoundingClientRect().height : 41) - v.clientHeight / 2;
  }, index);
  const row = page.locator(`#session-body tr[data-index="${index}"]:not(.loading)`);
  await row.waitFor({timeout: LONG});
  return row;
}

describe('a log of 100,000 sessions', () => {
  let s;
  before(async () => {
    s = await open();
    await seedByImport(s, SESSIONS);
    await s.load();
    await expect.text(s.page, '#list-caption', '100,000 sessions', LONG);
  });
  after(async () => { await s.close(); });
  afterEach(() => assert.deepEqual(s.problems, [], 'no console errors'));

  test('scrolling to the end shows the oldest session; the keyboard gets there too', async () => {
    const {page} = s;
    const [oldest] = (await s.call('get_sessions_page', null, SESSIONS - 1, 1)).records;
    await page.$eval('#list-viewport', (v) => { v.scrollTop = v.scrollHeight; });
    const last = page.locator(`#session-body tr[data-index="${SESSIONS - 1}"]:not(.loading)`);
    await last.waitFor({timeout: LONG});
    assert.equal(await last.getAttribute('data-id'), String(oldest.id));
    const listed = new Date(oldest.date + 'T12:00:00Z').toLocaleDateString('en-US', {month: 'short', day: 'numeric', year: 'numeric',
      timeZone: 'UTC'});  // the page's one style of dates: "Jan 2, 2019"
    assert.equal((await last.locator('td').first().textContent()).trim(), listed);
    assert.ok(await last.isVisible());
    assert.ok(await page.$$eval('#session-body tr', (r) => r.length) < 150, 'only the rows in view are built');

    // Home goes back to the newest; End to the oldest again.
    await page.focus('#list-viewport');
    await page.keyboard.press('Home');
    await page.locator('#session-body tr.active[data-index="0"]:not(.loading)').waitFor({timeout: LONG});
    await page.keyboard.press('ArrowDown');
    await page.locator('#session-body tr.active[data-index="1"]').waitFor({timeout: LONG});
    await page.keyboard.press('End');
    const active = page.locator(`#session-body tr.active[data-index="${SESSIONS - 1}"]:not(.loading)`);
    await active.waitFor({timeout: LONG});
    assert.ok(await active.isVisible());
  });

  test('a fast drag to the end shows rows once it stops, reading only a few stretches', async () => {
    const {page} = s;
    await page.$eval('#list-viewport', (v) => { v.scrollTop = 0; });
    await page.locator('#session-body tr[data-index="0"]:not(.loading)').waitFor({timeout: LONG});
    const reads = [];
    const counted = (request) => { if ((request.postData() || '').includes('"get_sessions_page"')) reads.push(request.postData()); };
    page.on('request', counted);
    // The list moves 1/240 of its height per frame, through every stretch.
    const FRAMES = 240;
    await page.$eval('#list-viewport', (v, frames) => new Promise((resolve) => {
      const step = v.scrollHeight / frames;
      let n = 0;
      const move = () => { v.scrollTop = Math.min(v.scrollHeight, (++n) * step); if (n < frames) requestAnimationFrame(move); else resolve(); };
      requestAnimationFrame(move);
    }), FRAMES);
    const [oldest] = (await s.call('get_sessions_page', null, SESSIONS - 1, 1)).records;
    const last = page.locator(`#session-body tr[data-index="${SESSIONS - 1}"]:not(.loading)`);
    await last.waitFor({timeout: LONG});
    assert.equal(await last.getAttribute('data-id'), String(oldest.id));
    assert.ok(await last.isVisible());
    await expect.visible(page, '#busy', false, LONG);
    page.off('request', counted);
    assert.ok(reads.length <= FRAMES / 4, `${reads.length} reads for ${FRAMES} frames`);
    // Further stretches come without the count of the whole list.
    assert.ok(reads.every((r) => r.includes('"total":false')), reads.join('\n'));

    // Back to a place already read: its rows come from what the list kept.
    const middle = page.locator('#session-body tr[data-index="50000"]:not(.loading)');
    await page.$eval('#list-viewport', (v) => { v.scrollTop = v.scrollHeight / 2; });
    await middle.waitFor({timeout: LONG});
    await page.$eval('#list-viewport', (v) => { v.scrollTop = v.scrollHeight; });
    await last.waitFor({timeout: LONG});
    reads.length = 0;
    page.on('request', counted);
    await page.$eval('#list-viewport', (v) => { v.scrollTop = v.scrollHeight / 2; });
    await middle.waitFor({timeout: LONG});
    page.off('request', counted);
    assert.deepEqual(reads, [], 'a stretch read before is shown again without a read');
  });

  test('edit and delete work from a row far down the list', async () => {
    const {page} = s;
    const index = 91234;
    const row = await scrollToRow(page, index);
    const id = Number(await row.getAttribute('data-id'));
    const before = await s.call('get_session', id);
    await row.locator('.edit').click();
    await expect.visible(page, '#session-dialog');
    assert.equal(await page.inputValue('#f-date'), before.date);
    await page.fill('#f-cash-out', String(before.buy_in + 1234));
    await page.click('#session-save');
    await expect.visible(page, '#session-dialog', false, LONG);
    // The list keeps its place and shows the new figure there.
    await page.locator(`#session-body tr[data-id="${id}"] td:nth-child(6)`, {hasText: '+1,234'}).waitFor({timeout: LONG});
    assert.equal((await s.call('get_session', id)).cash_out, before.buy_in + 1234);

    const next = await scrollToRow(page, index + 1);
    const gone = Number(await next.getAttribute('data-id'));
    await next.locator('.del').click();
    await page.click('#delete-confirm');
    await expect.visible(page, '#delete-dialog', false, LONG);
    await expect.text(page, '#list-caption', '99,999 sessions', LONG);
    await page.locator(`#session-body tr[data-id="${gone}"]`).waitFor({state: 'detached', timeout: LONG});
    assert.equal(await s.call('get_session', gone), null);
    assert.ok(await page.locator(`#session-body tr[data-id="${id}"]`).isVisible(), 'the edited row is still in view');
  });

  test('the chart draws a reduced line and its cursor tells the session under it', async () => {
    const {page} = s;
    const stats = await s.call('get_stats', null);
    const total = stats.cumulative.length;
    await page.locator('#chart').scrollIntoViewIfNeeded();
    const box = await page.locator('#chart').boundingBox();
    const segments = await page.$eval('#chart svg path[fill="none"]', (p) => p.getAttribute('d').split('L').length);
    assert.ok(segments < 4 * box.width, `${segments} points drawn on ${box.width} pixels`);

    for (const share of [0.3, 0.77]) {
      await page.mouse.move(box.x + 58 + (box.width - 76) * share, box.y + box.height / 2);
      await expect.visible(page, '#chart-tip', true, LONG);
      const number = Number((await page.textContent('#chart-tip .t-num')).match(/Session ([\d,]+) of/)[1].replace(/,/g, ''));
      assert.ok(Math.abs(number / total - share) < 0.01, `session ${number} under ${share} of the width`);
      const meta = stats.chart_meta[number - 1];
      await expect.text(page, '#chart-tip .t-head', meta.date);
      await expect.text(page, '#chart-tip .t-loc', meta.location || 'No location');
      const tip = await page.textContent('#chart-tip');
      assert.ok(tip.includes('Profit' + signed(meta.profit)), tip);
      assert.ok(tip.includes('Running' + signed(stats.cumulative[number - 1])), tip);
    }
  });

  test('a fast second filter change ends with its own figures', async () => {
    const {page} = s;
    const tournaments = await s.call('get_figures', {type: 'Tournament'});
    await page.evaluate(() => {
      document.querySelector('#type-filter [data-type="Cash"]').click();
      document.querySelector('#type-filter [data-type="Tournament"]').click();
    });
    await expect.text(page, '#list-caption', new Intl.NumberFormat('en-US').format(tournaments.total_sessions) + ' sessions', LONG);
    await expect.text(page, '#tourn-count', new Intl.NumberFormat('en-US').format(tournaments.tourn_count), LONG);
    await expect.text(page, '#cash-profit', '0');
    await expect.visible(page, '#busy', false, LONG);
    const types = await page.$$eval('#session-body tr:not(.loading) td:nth-child(2)', (cells) => [...new Set(cells.map((c) => c.textContent))]);
    assert.deepEqual(types, ['Tournament']);
    await page.click('#type-filter [data-type="All"]');
    await expect.text(page, '#list-caption', '99,999 sessions', LONG);
  });

  test('ordered by profit the list reaches both ends; the search finds a few', async () => {
    const {page} = s;
    await page.click('#view-tab-sessions');
    const [largest] = (await s.call('get_sessions_page', null, 0, 1, {sort: 'profit', descending: true})).records;
    const {total, records: [smallest]} = await s.call('get_sessions_page', null, 0, 1, {sort: 'profit'});
    await page.click('th[data-sort="profit"] button');
    await page.locator(`#session-body tr[data-index="0"][data-id="${largest.id}"]`).waitFor({timeout: LONG});
    await page.focus('#list-viewport');
    await page.keyboard.press('End');
    const last = page.locator(`#session-body tr.active[data-index="${total - 1}"]:not(.loading)`);
    await last.waitFor({timeout: LONG});
    // The last row's profit is the smallest of the log (equal profits may be other records).
    assert.equal((await last.locator('td:nth-child(6)').textContent()).trim(), signed(smallest.cash_out - smallest.buy_in));
    await page.fill('#list-search', 'bellagio');
    const found = (await s.call('get_sessions_page', null, 0, 1, {search: 'bellagio'})).total;
    assert.ok(found > 0 && found < total);
    await expect.text(page, '#list-caption', new Intl.NumberFormat('en-US').format(found) + ' sessions found', LONG);
    await page.fill('#list-search', '');
    await page.click('th[data-sort="date"] button');
    await expect.text(page, '#list-caption', new Intl.NumberFormat('en-US').format(total) + ' sessions', LONG);
    await page.click('#view-tab-overview');
  });

  test('the locations table shows its figures whole at both review sizes', async () => {
    const {page} = s;
    await page.click('#view-tab-overview');
    for (const size of [{width: 1920, height: 1000}, {width: 1280, height: 820}, {width: 960, height: 640}]) {
      await page.setViewportSize(size);
      await page.waitForFunction(() => document.querySelectorAll('#loc-body tr').length > 0);
      const cut = await expect.cutTexts(page, '#loc-body td.num');
      assert.deepEqual(cut, [], `${size.width} px`);
      // Counts in the tens of thousands with their separators.
      const counts = await page.$$eval('#loc-body td:nth-child(2)', (cells) => cells.map((c) => c.textContent));
      assert.ok(counts.every((c) => /^\d{1,3}(,\d{3})*$/.test(c)), counts.join(' '));
    }
    await page.setViewportSize({width: 1280, height: 820});
  });
});
