// Long texts never widen the page: a location as long as the reading rules
// allow (100 characters), with a word that cannot break, is cut with an
// ellipsis in the lists, tables and choices, and shown whole on hover and in
// the dialogs.
'use strict';
const {describe, test, before, after, afterEach} = require('node:test');
const assert = require('node:assert/strict');
const {open} = require('../support/harness');

const LONG = ('The Grand Riverside Casino, high-limit salon ' +
  'Unbrokenwordwithoutanyspaceatallthatkeepsgoingandgoingandgoingandgoingon').slice(0, 100);

describe('long texts', () => {
  let s;
  before(async () => {
    s = await open({viewport: {width: 1100, height: 800}});
    assert.equal(LONG.length, 100);
    for (const type of ['Cash', 'Tournament']) {
      const result = await s.call('add_session', {type, date: '2024-03-01', buy_in: 10, cash_out: 30, location: LONG});
      assert.equal(result.ok, true);
    }
    await s.load();
  });
  after(async () => { await s.close(); });
  afterEach(() => assert.deepEqual(s.problems, [], 'no console errors'));

  test('the page keeps the window width and cuts the long location where it is listed', async () => {
    const {page} = s;
    const widths = await page.evaluate(() => ({page: document.documentElement.scrollWidth, window: window.innerWidth}));
    assert.ok(widths.page <= widths.window, `the page is ${widths.page} px wide in a ${widths.window} px window`);

    // Each place that names the location shows it cut, with the whole text on hover.
    for (const selector of ['#session-body td.loc', '.loc-table td.name', '#best-where']) {
      const shown = await page.$eval(selector, (node) => {
        const style = getComputedStyle(node);
        const box = node.getBoundingClientRect();
        return {title: node.title, width: box.width, right: box.right, overflow: style.textOverflow};
      });
      assert.equal(shown.title.includes(LONG), true, `${selector} has the whole text on hover`);
      assert.equal(shown.overflow, 'ellipsis', `${selector} cuts with an ellipsis`);
      assert.ok(shown.width < 400 && shown.right <= widths.window, `${selector} is ${shown.width} px wide`);
    }

    // The location choice stays narrow; the chosen location is whole on hover.
    const choice = await page.$eval('#location-filter', (node) => ({width: node.getBoundingClientRect().width,
      overflow: getComputedStyle(node).textOverflow}));
    assert.ok(choice.width < 400, `the location choice is ${choice.width} px wide`);
    assert.equal(choice.overflow, 'ellipsis');
    if (!(await page.isVisible('#location-filter'))) await page.click('#more-filters');  // folded in a narrow window
    await page.selectOption('#location-filter', LONG);
    await page.waitForFunction((long) => document.querySelector('#location-filter').title === long, LONG);
    const filtered = await page.evaluate(() => document.documentElement.scrollWidth <= window.innerWidth);
    assert.equal(filtered, true, 'the page keeps the window width with the long location chosen');
    await page.selectOption('#location-filter', '');
  });

  test('the dialogs show the location whole', async () => {
    const {page} = s;
    await page.click('#session-body tr .icon-btn.del');
    const what = page.locator('#delete-what');
    await what.waitFor({state: 'visible'});
    assert.ok((await what.textContent()).includes(LONG));
    const fits = await what.evaluate((node) => node.scrollWidth <= node.clientWidth);
    assert.equal(fits, true, 'the delete dialog wraps the text instead of cutting or overflowing it');
    await page.keyboard.press('Escape');

    await page.dblclick('#session-body tr');
    assert.equal(await page.inputValue('#f-location'), LONG);
    await page.keyboard.press('Escape');
  });
});
