// The session form as a player finds it at the table: the timer's start asks
// for stakes and game, a rebuy adds to the buy-in, a new session starts in
// the wallet named like its location, and Enter in a field with suggestions
// saves a complete form and refuses nothing in an incomplete one.
'use strict';
const {describe, test, before, after, afterEach} = require('node:test');
const assert = require('node:assert/strict');
const {open} = require('../support/harness');
const expect = require('../support/expect');

const START = Date.UTC(2024, 4, 1, 18, 0);
const MINUTE = 60 * 1000;

describe('entering a session at the table', () => {
  let s;
  before(async () => {
    s = await open();
    await s.setClock(START);
    await s.load();
  });
  after(async () => { await s.close(); });
  afterEach(() => assert.deepEqual(s.problems, [], 'no console errors'));

  test('the timer\'s start asks for stakes and game; the saved session has its blinds and game', async () => {
    const {page} = s;
    await page.click('#live-start');
    await expect.visible(page, '#live-dialog');
    await expect.visible(page, '#live-stakes');
    await page.selectOption('#live-type', 'Tournament');
    await expect.visible(page, '#live-stakes', false);  // a tournament has no stakes
    await page.selectOption('#live-type', 'Cash');
    await page.fill('#live-stakes', '2/5');
    await page.fill('#live-game', 'PLO');
    await page.fill('#live-start-buy-in', '500');
    await s.screenshot('finding-live-start-1280x820.png');
    await page.click('#live-go');
    await expect.visible(page, '#live-bar');
    await s.advanceClock(120 * MINUTE);
    await page.click('#live-stop');
    await expect.visible(page, '#session-dialog');
    assert.deepEqual([await page.inputValue('#f-stakes'), await page.inputValue('#f-small-blind'),
      await page.inputValue('#f-big-blind'), await page.inputValue('#f-game')], ['2/5', '2', '5', 'PLO']);
    await page.fill('#f-cash-out', '800');
    await page.click('#session-save');
    await expect.visible(page, '#session-dialog', false);
    const [saved] = await s.call('get_sessions', null);
    assert.deepEqual([saved.small_blind, saved.big_blind, saved.game, saved.buy_in, saved.cash_out, saved.hours],
      [2, 5, 'PLO', 500, 800, 2]);
  });

  test('"+ Rebuy" adds its amount to the buy-in; a tournament counts a bullet more', async () => {
    const {page} = s;
    await page.click('#add-btn');
    await page.selectOption('#f-type', 'Cash');
    await page.fill('#f-buy-in', '$300');
    await page.click('#f-rebuy');
    assert.equal(await page.evaluate(() => document.activeElement.id), 'f-rebuy-amount');
    await page.fill('#f-rebuy-amount', '200');
    await page.press('#f-rebuy-amount', 'Enter');
    assert.equal(await page.inputValue('#f-buy-in'), '500');  // 300 + 200
    await expect.visible(page, '#session-dialog');  // Enter added, it did not save
    await page.click('#f-rebuy');
    await page.fill('#f-rebuy-amount', 'lots');
    await page.click('#f-rebuy-add');
    await expect.text(page, '#f-rebuy-note', 'The rebuy must be an amount above 0.');
    assert.equal(await page.inputValue('#f-buy-in'), '500');
    await page.press('#f-rebuy-amount', 'Escape');
    await expect.visible(page, '#session-dialog');
    await expect.visible(page, '#f-rebuy');

    await page.selectOption('#f-type', 'Tournament');
    await page.fill('#f-buy-in', '55');
    await page.click('#f-rebuy');
    await page.fill('#f-rebuy-amount', '55');
    await page.click('#f-rebuy-add');
    assert.deepEqual([await page.inputValue('#f-buy-in'), await page.inputValue('#f-entries')], ['110', '2']);
    await s.screenshot('finding-rebuy-1280x820.png');
    await page.click('#session-dialog [data-close]');
  });

  test('a new session starts in the wallet named like its location, else the last used', async () => {
    const {page} = s;
    for (const name of ['Stars', 'Cash box']) assert.equal((await s.call('add_wallet', {name, kind: 'online'})).ok, true);
    const wallets = (await s.call('get_wallets')).wallets;
    const uuid = (name) => wallets.find((w) => w.name === name).uuid;
    // The last session was played from the cash box.
    assert.equal((await s.call('add_session', {type: 'Cash', date: '2024-05-02', buy_in: 1, cash_out: 2,
      wallet: uuid('Cash box')})).ok, true);
    await s.load();
    await page.click('#add-btn');
    assert.equal(await page.inputValue('#f-wallet'), uuid('Cash box'));
    await page.fill('#f-location', 'stars');
    assert.equal(await page.inputValue('#f-wallet'), uuid('Stars'));
    await page.fill('#f-location', 'Aria');
    assert.equal(await page.inputValue('#f-wallet'), uuid('Cash box'));
    // A wallet the player chose stays whatever the location.
    await page.selectOption('#f-wallet', '');
    await page.fill('#f-location', 'Stars');
    assert.equal(await page.inputValue('#f-wallet'), '');
    await page.click('#session-dialog [data-close]');
  });

  test('Enter in a field with suggestions saves a complete form and refuses nothing in an incomplete one', async () => {
    const {page} = s;
    const before = (await s.call('get_sessions', null)).length;
    await page.click('#add-btn');
    await page.fill('#f-buy-in', '100');
    await page.fill('#f-location', 'Aria');
    await page.press('#f-location', 'Enter');
    await expect.visible(page, '#session-dialog');
    assert.equal(await page.getAttribute('#f-cash-out', 'aria-invalid'), null, 'the cash-out still to type is not refused');
    assert.equal(await page.isVisible('#session-error'), false);
    assert.equal(await page.evaluate(() => document.activeElement.id), 'f-location');
    await page.fill('#f-cash-out', '160');
    await page.fill('#f-game', 'NLH');
    await page.press('#f-game', 'Enter');
    await expect.visible(page, '#session-dialog', false);
    assert.equal((await s.call('get_sessions', null)).length, before + 1);
  });
});
