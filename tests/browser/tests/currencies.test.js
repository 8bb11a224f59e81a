// Currencies on the real page over the real program: the player's currency
// chosen in the Currencies view labels the figures; a dollar session added in
// the session dialog is left out until its rate is added from the notice;
// an ECB rates file imported brings a pound session in; screenshots at the
// two window sizes.
'use strict';
const {describe, test, before, after, afterEach} = require('node:test');
const assert = require('node:assert/strict');
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');
const {open} = require('../support/harness');
const expect = require('../support/expect');

// The European Central Bank's history layout: one row a day, a column a currency, per euro.
const ECB_FILE = 'Date,USD,JPY,GBP,\n2024-03-04,1.0850,162.50,0.8560,\n2024-03-01,1.0830,162.20,N/A,\n2024-02-29,1.0800,161.90,0.8500,\n';

describe('currencies', () => {
  let s;
  before(async () => {
    s = await open();
    await s.load();
  });
  after(async () => { await s.close(); });
  afterEach(() => assert.deepEqual(s.problems, [], 'no console errors'));

  test('the player\'s currency, a dollar session, its rate from the notice and an ECB file', async () => {
    const {page} = s;
    assert.equal((await s.call('add_session', {type: 'Cash', buy_in: 100, cash_out: 150.5, date: '2024-03-01'})).ok, true);
    await s.load();
    await expect.text(page, '#total-profit', '+50.50');  // no currency yet: unlabelled, as always

    // The player counts in euros: the figures are labelled.
    await page.click('#view-tab-currencies');
    await page.selectOption('#player-currency', 'EUR');
    await page.click('#view-tab-overview');
    await expect.text(page, '#total-profit', '+€50.50');

    // A dollar session through the dialog: the code beside the amounts; left out without a rate.
    await page.click('#add-btn');
    await expect.visible(page, '#f-currency-row');
    await page.fill('#f-date', '2024-03-05');
    await page.fill('#f-buy-in', '200');
    await page.fill('#f-cash-out', '310');
    await page.selectOption('#f-currency', 'USD');
    await expect.text(page, '#session-dialog [data-currency-code]', 'USD');
    await page.click('#session-save');
    await expect.visible(page, '#session-dialog', false);
    await expect.visible(page, '#rate-notice');
    assert.match(await page.textContent('#rate-notice-text'), /1 record without a rate \(USD 1\)/);
    await expect.text(page, '#total-profit', '+€50.50');
    assert.deepEqual(await expect.column(page, 5), ['+$110', '+€50.50'], 'the list shows each record in its own currency');

    // The notice's button opens the rate form with the currency and date filled in.
    await page.click('#rate-notice-add');
    await expect.visible(page, '#currencies');
    assert.equal(await page.inputValue('#rate-currency'), 'USD');
    assert.equal(await page.inputValue('#rate-date'), '2024-03-05');
    await page.fill('#rate-value', '1.10');
    await page.click('#rate-save');
    await expect.count(page, '#rates-table tbody tr', 1);
    await page.click('#view-tab-overview');
    await expect.text(page, '#total-profit', '+€150.50');  // 50.50 + 110 / 1.10
    await expect.visible(page, '#rate-notice', false);

    // A pound session has no rate until the ECB file brings one.
    assert.equal((await s.call('add_session', {type: 'Cash', buy_in: 100, cash_out: 185.6, date: '2024-03-04', currency: 'GBP'})).ok, true);
    await s.load();
    await expect.visible(page, '#rate-notice');
    assert.match(await page.textContent('#rate-notice-text'), /\(GBP 1\)/);
    const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'varnio-rates-'));
    const file = path.join(dir, 'eurofxref-hist.csv');
    fs.writeFileSync(file, ECB_FILE);
    await page.click('#view-tab-currencies');
    await s.queueDialog(file);
    await page.click('#rates-import');
    await expect.count(page, '#rates-table tbody tr', 9);  // 8 of the file (one N/A) and the one typed
    await page.click('#view-tab-overview');
    // 85.60 pounds at 0.8560 per euro: 100 euros.
    await expect.text(page, '#total-profit', '+€250.50');
    await expect.visible(page, '#rate-notice', false);
    fs.rmSync(dir, {recursive: true, force: true});
  });

  test('screenshots of the Currencies view and a notice at both window sizes', async () => {
    for (const viewport of [{width: 1280, height: 820}, {width: 960, height: 640}]) {
      const t = await open({viewport});
      try {
        const {page} = t;
        await t.call('set_player_currency', 'EUR');
        for (const [date, rate] of [['2024-01-02', 1.09], ['2024-01-03', 1.1]])
          assert.equal((await t.call('save_rate', {date, currency: 'USD', rate})).ok, true);
        await t.call('add_session', {type: 'Cash', buy_in: 100, cash_out: 180, date: '2024-01-02', currency: 'USD'});
        await t.call('add_session', {type: 'Cash', buy_in: 10000, cash_out: 19800, date: '2024-01-05', currency: 'JPY'});
        await t.call('add_session', {type: 'Cash', buy_in: 50, cash_out: 20, date: '2024-01-04'});
        await t.load();
        await expect.visible(page, '#rate-notice');
        // Each record in the list in its own currency, by its minor units: the yen has none.
        assert.deepEqual(await expect.column(page, 5), ['+¥9,800', '−€30', '+$80']);
        await t.screenshot(`currency-notice-${viewport.width}x${viewport.height}.png`);
        await page.click('#add-btn');
        await page.selectOption('#f-currency', 'JPY');
        await expect.text(page, '#session-dialog [data-currency-code]', 'JPY');
        await t.screenshot(`currency-session-dialog-${viewport.width}x${viewport.height}.png`);
        await page.keyboard.press('Escape');  // changed: asks first
        await page.click('#session-discard-go');
        await expect.visible(page, '#session-dialog', false);
        await page.click('#view-tab-currencies');
        await expect.count(page, '#rates-table tbody tr', 2);
        await t.screenshot(`currencies-${viewport.width}x${viewport.height}.png`);
        const overflow = await page.evaluate(() => document.documentElement.scrollWidth - document.documentElement.clientWidth);
        assert.equal(overflow, 0, 'nothing wider than the window');
        assert.deepEqual(t.problems, []);
      } finally {
        await t.close();
      }
    }
  });
});
