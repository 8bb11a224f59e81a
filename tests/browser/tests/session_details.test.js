// The record details in the page: game, start time, expenses and notes in the
// session dialog, the game badge and note marker in the list, the game filter.
'use strict';
const {describe, test, before, after, afterEach} = require('node:test');
const assert = require('node:assert/strict');
const {open} = require('../support/harness');
const {seedSessions} = require('../support/seed');
const expect = require('../support/expect');

const NOTE = 'Tough table, "loose" seat 3 <b>not bold</b>,\nleft after the break';

// The type column holds the type badge, the game badge and the note marker.
const gameBadges = (page) => page.$$eval('#session-body tr [data-game]', (n) => n.map((b) => b.textContent));

describe('session details in the page', () => {
  let s;
  before(async () => { s = await open(); await s.load(); });
  after(async () => { await s.close(); });
  afterEach(() => assert.deepEqual(s.problems, [], 'no console errors'));

  test('add a session with every field; the list shows the game and the note; the dialog gives them back', async () => {
    const {page} = s;
    await page.click('#add-btn');
    await expect.visible(page, '#session-dialog');
    const suggested = await page.$$eval('#game-list option', (o) => o.map((x) => x.value));
    assert.deepEqual(suggested, ['NLH', 'PLO', 'PLO5', 'Mixed', 'Stud', 'Razz']);
    await page.selectOption('#f-type', 'Cash');
    await page.fill('#f-date', '2024-06-01');
    await page.fill('#f-location', 'Aria');
    await page.fill('#f-buy-in', '300');
    await page.fill('#f-cash-out', '725');
    await page.fill('#f-hours', '5');
    await page.fill('#f-big-blind', '3');
    await page.fill('#f-game', 'PLO5');
    await page.fill('#f-start-time', '19:45');
    await page.fill('#f-expenses', '22.5');
    await page.fill('#f-notes', NOTE);
    await page.click('#session-save');
    await expect.visible(page, '#session-dialog', false);
    await expect.count(page, '#session-body tr', 1);

    const [record] = await s.call('get_sessions', null);
    assert.deepEqual([record.game, record.start_time, record.expenses, record.notes], ['PLO5', '19:45', 22.5, NOTE]);
    assert.equal(record.cash_out - record.buy_in, 425, 'profit leaves expenses out');
    await expect.text(page, '#total-profit', '+425');
    assert.deepEqual(await gameBadges(page), ['PLO5']);
    // The note is text on hover, never markup.
    const mark = page.locator('#session-body tr .note-mark');
    assert.equal(await mark.getAttribute('title'), NOTE);
    assert.equal(await page.$$eval('#session-body b', (n) => n.length), 0);

    await page.click('#session-body tr .edit');
    await expect.visible(page, '#session-dialog');
    assert.equal(await page.inputValue('#f-game'), 'PLO5');
    assert.equal(await page.inputValue('#f-start-time'), '19:45');
    assert.equal(await page.inputValue('#f-expenses'), '22.5');
    assert.equal(await page.inputValue('#f-notes'), NOTE);
    // A time that is not a time of day is refused with the program's words.
    await page.fill('#f-start-time', '25:00');
    await page.click('#session-save');
    await expect.text(page, '#f-start-time-note', 'Start time must be a time of day written as HH:MM, from 00:00 to 23:59.');
    await page.keyboard.press('Escape');  // changed: asks first
    await page.click('#session-discard-go');
    await expect.visible(page, '#session-dialog', false);

    // A game of the player's own joins the suggestions once used.
    assert.equal((await s.call('add_session', {type: 'Cash', date: '2024-06-02', buy_in: 100, cash_out: 80, game: 'Big O'})).ok, true);
    await page.click('#type-filter [data-type="Cash"]');
    await page.waitForFunction(() => [...document.querySelectorAll('#game-list option')].some((o) => o.value === 'Big O'));
    await page.click('#add-btn');
    const now = await page.$$eval('#game-list option', (o) => o.map((x) => x.value));
    assert.deepEqual(now, ['NLH', 'PLO', 'PLO5', 'Mixed', 'Stud', 'Razz', 'Big O']);
    await page.keyboard.press('Escape');
    await page.click('#type-filter [data-type="All"]');
    await expect.count(page, '#session-body tr', 2);
  });

  test('the game filter narrows the list and the figures; clearing the filters brings all back', async () => {
    const {page} = s;
    assert.equal((await s.call('add_session', {type: 'Tournament', date: '2024-06-03', buy_in: 50, cash_out: 0, game: 'PLO5'})).ok, true);
    await page.click('#type-filter [data-type="Tournament"]');
    await page.click('#type-filter [data-type="All"]');
    await expect.count(page, '#session-body tr', 3);
    const options = await page.$$eval('#game-filter option', (o) => o.map((x) => x.value));
    assert.deepEqual(options, ['', 'PLO5', 'Big O']);

    await page.selectOption('#game-filter', 'PLO5');
    await expect.count(page, '#session-body tr', 2);
    await expect.text(page, '#total-profit', '+375');
    assert.deepEqual(await gameBadges(page), ['PLO5', 'PLO5']);
    await expect.visible(page, '#clear-filters');
    // Adding while a game is chosen starts from that game.
    await page.click('#add-btn');
    assert.equal(await page.inputValue('#f-game'), 'PLO5');
    await page.keyboard.press('Escape');

    await page.click('#clear-filters');
    await expect.count(page, '#session-body tr', 3);
    assert.equal(await page.inputValue('#game-filter'), '');
    await expect.text(page, '#total-profit', '+355');
  });
});

describe('session details: screenshots for review', () => {
  const GAMES = ['NLH', 'PLO', 'NLH', 'PLO5', 'Mixed', null];
  for (const [width, height] of [[1280, 820], [960, 640]]) {
    test(`${width}×${height} with games and notes, the dialog open`, async () => {
      const s = await open({viewport: {width, height}});
      try {
        const sessions = seedSessions(40);
        for (const [i, fields] of sessions.entries()) {
          const details = {game: GAMES[i % GAMES.length], start_time: `${18 + (i % 5)}:${i % 2 ? '30' : '00'}`,
            expenses: i % 3 ? String(5 + (i % 4) * 2.5) : '', notes: i % 4 === 1 ? `Session ${i}: table changed twice,\nstayed late` : ''};
          const result = await s.call('add_session', {...fields, ...details});
          assert.equal(result.ok, true, JSON.stringify(result));
        }
        await s.load();
        await expect.text(s.page, '#list-caption', '40 sessions');
        assert.ok(await s.page.$$eval('#session-body tr .note-mark', (n) => n.length) > 0);
        await s.screenshot(`varnio-details-${width}x${height}.png`);
        await s.page.selectOption('#game-filter', 'PLO');
        await expect.count(s.page, '#session-body tr', 7);
        await s.page.locator('#list-viewport').scrollIntoViewIfNeeded();
        await s.screenshot(`varnio-details-${width}x${height}-list.png`);
        await s.page.click('#session-body tr .edit');
        await expect.visible(s.page, '#session-dialog');
        await s.screenshot(`varnio-details-${width}x${height}-edit.png`);
        assert.deepEqual(s.problems, []);
      } finally {
        await s.close();
      }
    });
  }
});
