// The live session timer in the top bar: started, paused for a break, resumed,
// stopped into the add dialog and saved as a record, with the program's clock
// moved by the test. The page shows what the program works out, so the
// figures below are exact.
'use strict';
const {describe, test, before, after, afterEach} = require('node:test');
const assert = require('node:assert/strict');
const {open} = require('../support/harness');
const expect = require('../support/expect');

const MINUTE = 60 * 1000;
const START = Date.UTC(2026, 2, 14, 18, 45, 0);

async function startTimer(page, {type, location, buyIn}) {
  await page.click('#live-start');
  await expect.visible(page, '#live-dialog');
  if (type) await page.selectOption('#live-type', type);
  if (location !== undefined) await page.fill('#live-location', location);
  if (buyIn !== undefined) await page.fill('#live-start-buy-in', String(buyIn));
  await page.click('#live-go');
}

// The top bar keeps everything on one line, inside the window, with nothing
// drawn over anything else.
async function headerFits(page) {
  return page.evaluate(() => {
    const header = document.querySelector('header.top');
    const boxes = [...header.children].filter((n) => n.offsetParent !== null && !n.classList.contains('spacer'))
      .map((n) => ({id: n.id || n.className, ...n.getBoundingClientRect().toJSON()}));
    const problems = [];
    if (header.scrollWidth > header.clientWidth) problems.push(`header scrolls: ${header.scrollWidth} > ${header.clientWidth}`);
    for (const b of boxes) if (b.left < 0 || b.right > window.innerWidth) problems.push(`${b.id} leaves the window`);
    for (let i = 1; i < boxes.length; i++) {
      if (boxes[i].left < boxes[i - 1].right) problems.push(`${boxes[i - 1].id} overlaps ${boxes[i].id}`);
      if (Math.abs(boxes[i].top + boxes[i].height / 2 - (boxes[0].top + boxes[0].height / 2)) > 2) problems.push(`${boxes[i].id} is on another line`);
    }
    const bar = document.querySelector('#live-bar');
    for (const n of bar.querySelectorAll('*')) {
      if (n.offsetParent !== null && n.scrollWidth > n.clientWidth + 1 && n.tagName !== 'INPUT') problems.push(`${n.id || n.className} is cut`);
    }
    return problems;
  });
}

describe('the live session timer', () => {
  let s;
  before(async () => { s = await open(); await s.load(); });
  after(async () => { await s.close(); });
  afterEach(() => assert.deepEqual(s.problems, [], 'no console errors'));

  test('a timer with a break stops into a saved session; a cancelled stop keeps it running', async () => {
    const {page} = s;
    await s.setClock(START);
    await expect.visible(page, '#live-start');
    await expect.visible(page, '#live-bar', false);

    await startTimer(page, {type: 'Cash', location: 'Bellagio', buyIn: 200});
    await expect.visible(page, '#live-dialog', false);
    await expect.visible(page, '#live-bar');
    await expect.visible(page, '#live-start', false);
    await expect.text(page, '#live-elapsed', '0:00:00');
    assert.equal(await page.inputValue('#live-buy-in'), '200');
    assert.equal(await page.evaluate(() => document.activeElement.id), 'live-pause');

    await s.advanceClock(40 * MINUTE);
    await expect.text(page, '#live-elapsed', '0:40:00');
    await page.click('#live-pause');
    await expect.text(page, '#live-pause', 'Resume');
    await s.advanceClock(15 * MINUTE);
    await expect.text(page, '#live-state', 'Break 0:15:00');
    await expect.text(page, '#live-elapsed', '0:40:00');
    await page.click('#live-pause');
    await expect.text(page, '#live-pause', 'Break');
    await expect.visible(page, '#live-state', false);
    await s.advanceClock(50 * MINUTE + 30 * 1000);
    await expect.text(page, '#live-elapsed', '1:30:30');

    // The buy-in is edited in place while the timer runs.
    await page.fill('#live-buy-in', '250');
    await page.press('#live-buy-in', 'Enter');
    await page.waitForFunction(() => [...document.querySelectorAll('.toast')].some((t) => t.textContent === 'Buy-in saved'));
    const timer = await s.call('get_live_session');
    assert.equal(timer.buy_in, 250);

    // Stop fills the add dialog; cancelling it leaves the timer running.
    await page.click('#live-stop');
    await expect.visible(page, '#session-dialog');
    await expect.text(page, '#session-title', 'Save live session');
    assert.equal(await page.inputValue('#f-date'), timer.date);
    assert.equal(await page.inputValue('#f-hours'), '1.51');
    assert.equal(await page.inputValue('#f-buy-in'), '250');
    assert.equal(await page.inputValue('#f-location'), 'Bellagio');
    assert.equal(await page.inputValue('#f-type'), 'Cash');
    if (await page.$('#f-start-time')) assert.equal(await page.inputValue('#f-start-time'), timer.start_time);
    assert.equal(await page.evaluate(() => document.activeElement.id), 'f-cash-out');
    await s.screenshot('live-timer-stop-dialog.png');
    await page.keyboard.press('Escape');
    await expect.visible(page, '#session-dialog', false);
    await s.advanceClock(9 * MINUTE + 30 * 1000);
    await expect.text(page, '#live-elapsed', '1:40:00');
    // The page opened again (the window reopened) finds the timer where it was.
    await s.load();
    await expect.visible(page, '#live-bar');
    await expect.text(page, '#live-elapsed', '1:40:00');
    assert.equal(await page.inputValue('#live-buy-in'), '250');

    // Stopped again and saved: one record with the hours played, and no timer.
    await page.click('#live-stop');
    await expect.visible(page, '#session-dialog');
    assert.equal(await page.inputValue('#f-hours'), '1.67');
    await page.fill('#f-cash-out', '480');
    await page.click('#session-save');
    await expect.visible(page, '#session-dialog', false);
    await expect.visible(page, '#live-bar', false);
    await expect.visible(page, '#live-start');
    await expect.count(page, '#session-body tr', 1);
    assert.deepEqual(await expect.column(page, 2), ['Bellagio']);
    assert.deepEqual(await expect.column(page, 5), ['+230']);
    assert.deepEqual(await expect.column(page, 6), ['1.67']);
    await expect.text(page, '#total-profit', '+230');
    assert.equal(await s.call('get_live_session'), null);
    const [record] = await s.call('get_sessions', null);
    assert.equal(record.date, timer.date);
    assert.equal(record.hours, 1.67);
    assert.equal(record.buy_in, 250);
  });

  test('a refused start says why and shows the timer that runs; discard asks first', async () => {
    const {page} = s;
    // Started elsewhere (another window of the program) while this page shows none.
    await s.setClock(START);
    await s.call('start_live_session', {type: 'Tournament', location: 'Online', buy_in: 55});
    await startTimer(page, {type: 'Cash'});
    await expect.text(page, '#live-error', 'A live session is already running; stop or discard it before starting another.');
    await s.screenshot('live-timer-start-refused.png');
    await page.keyboard.press('Escape');
    await expect.visible(page, '#live-bar');
    await s.advanceClock(5 * MINUTE);
    await expect.text(page, '#live-elapsed', '0:05:00');

    await page.click('#live-discard');
    await expect.visible(page, '#live-discard-dialog');
    await expect.text(page, '#live-discard-what', 'Tournament · Online · 0:05:00 played');
    await page.click('#live-discard-dialog [data-close]');
    await expect.visible(page, '#live-bar');
    await page.click('#live-discard');
    await page.click('#live-discard-confirm');
    await expect.visible(page, '#live-bar', false);
    await expect.visible(page, '#live-start');
    assert.equal(await s.call('get_live_session'), null);
    await expect.count(page, '#session-body tr', 1);
  });

  for (const viewport of [{width: 1280, height: 820}, {width: 960, height: 640}]) {
    test(`the running timer fits the top bar at ${viewport.width}×${viewport.height} and stays in view`, async () => {
      const {page} = s;
      await page.setViewportSize(viewport);
      await s.setClock(START);
      await startTimer(page, {type: 'Cash', location: 'Casino de Montréal, salle de poker', buyIn: 1500});
      await s.advanceClock(125 * MINUTE + 7 * 1000);
      await expect.text(page, '#live-elapsed', '2:05:07');
      // The buy-in keeps its label: a figure alone in the bar would not say what it is.
      await expect.visible(page, '#live-bar .live-label');
      assert.deepEqual(await headerFits(page), []);
      await s.screenshot(`live-timer-${viewport.width}x${viewport.height}.png`);

      await page.click('#live-pause');
      // The button reads Resume once the program has taken the break; only
      // then may the clock move, or the break would start after the jump.
      await expect.text(page, '#live-pause', 'Resume');
      await s.advanceClock(12 * MINUTE);
      await expect.text(page, '#live-state', 'Break 0:12:00');
      // A narrow window gives the break's length up to the buttons; it stays on hover.
      await expect.visible(page, '#live-state', viewport.width > 1180);
      assert.match(await page.getAttribute('#live-bar', 'title'), /^Cash · Casino de Montréal, salle de poker · started \d\d:\d\d · Break 0:12:00$/);
      assert.deepEqual(await headerFits(page), []);
      // Scrolled to the end of the page, the timer is still in the window.
      await page.evaluate(() => window.scrollTo(0, document.body.scrollHeight));
      const box = await page.locator('#live-bar').boundingBox();
      assert.ok(box && box.y >= 0 && box.y + box.height <= viewport.height, `timer at ${JSON.stringify(box)}`);
      await s.screenshot(`live-timer-break-${viewport.width}x${viewport.height}.png`);

      // Discarded elsewhere: the page's next reading hides the timer.
      await s.call('discard_live_session');
      await page.evaluate(() => window.scrollTo(0, 0));
      await expect.visible(page, '#live-start');
    });
  }
});
