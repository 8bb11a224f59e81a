// Typing a session in: amounts as players write them, a refusal said under
// the field it concerns and gone once the field changes, warnings that do not
// refuse, Escape that asks before changes are lost, and a refused buy-in of
// the live timer said at the timer.
'use strict';
const {describe, test, before, after, afterEach} = require('node:test');
const assert = require('node:assert/strict');
const {open} = require('../support/harness');
const expect = require('../support/expect');

// The note under a field and whether the field is marked.
async function fieldState(page, id) {
  return page.evaluate((i) => {
    const input = document.getElementById(i);
    const note = document.getElementById(i + '-note');
    return {note: note ? note.textContent : '', kind: note ? note.className.replace('field-note', '').trim() : '',
      invalid: input.getAttribute('aria-invalid') === 'true'};
  }, id);
}

// A date `days` from the page's today, as the form takes it.
const dayFromToday = (page, days) => page.evaluate((d) => {
  const t = new Date();
  t.setDate(t.getDate() + d);
  return t.getFullYear() + '-' + String(t.getMonth() + 1).padStart(2, '0') + '-' + String(t.getDate()).padStart(2, '0');
}, days);

describe('entering a session', () => {
  let s;
  before(async () => { s = await open(); await s.load(); });
  after(async () => { await s.close(); });
  afterEach(() => assert.deepEqual(s.problems, [], 'no console errors'));

  test('amounts written as players write them are read and stored', async () => {
    const {page} = s;
    await page.click('#add-btn');
    await page.fill('#f-date', '2024-05-01');
    await page.fill('#f-buy-in', '$500');
    await page.fill('#f-cash-out', '1,240');
    await expect.text(page, '#f-preview', 'Profit +740');
    await page.fill('#f-expenses', '12,50');
    await page.click('#session-save');
    await expect.visible(page, '#session-dialog', false);
    const [record] = await s.call('get_sessions', null);
    assert.deepEqual([record.buy_in, record.cash_out, record.expenses], [500, 1240, 12.5]);
    await expect.text(page, '#total-profit', '+740');
  });

  test('a refusal is said under its field, marks it, and goes when the field is fixed', async () => {
    const {page} = s;
    await page.click('#add-btn');
    await page.fill('#f-date', '2024-05-02');
    await page.fill('#f-buy-in', '100');
    await page.fill('#f-cash-out', '150');
    const cases = [
      // [field, value typed, the program's words]
      ['#f-hours', '-2', 'Hours must not be negative.'],
      ['#f-buy-in', 'a hundred', 'Buy-in must be a number.'],
      ['#f-date', '2024-02-30', 'Date must be a real calendar date written as YYYY-MM-DD.'],
    ];
    for (const [id, bad, words] of cases) {
      const good = await page.inputValue(id);
      await page.fill(id, bad);
      await page.click('#session-save');
      await expect.text(page, id + '-note', words);
      assert.deepEqual(await fieldState(page, id.slice(1)), {note: words, kind: 'error', invalid: true}, id);
      assert.equal(await page.isVisible('#session-error'), false, 'not in the box above the buttons');
      assert.equal(await page.evaluate(() => document.activeElement.id), id.slice(1), 'the field has the focus');
      await page.fill(id, good || '3');
      assert.deepEqual(await fieldState(page, id.slice(1)), {note: '', kind: '', invalid: false}, id + ' fixed');
    }
    await page.click('#session-save');
    await expect.visible(page, '#session-dialog', false);
    assert.equal((await s.call('get_sessions', null)).length, 2);
    assert.deepEqual((await s.call('get_sessions', null)).map((r) => r.hours), [3, null]);
  });

  test('the unlikely is warned about but saved', async () => {
    const {page} = s;
    const cases = [
      ['#f-hours', '50', 'More than 48 hours in one session: is that right?'],
      ['#f-buy-in', '-100', 'A negative buy-in: is that right?'],
      ['#f-buy-in', '($100)', 'A negative buy-in: is that right?'],
      ['#f-date', await dayFromToday(page, 2), 'This date is more than a day ahead: is that right?'],
      ['#f-date', await dayFromToday(page, 1), ''],
      ['#f-hours', '48', ''],
      ['#f-buy-in', '0', ''],
    ];
    for (const [id, value, warning] of cases) {
      await page.click('#add-btn');
      await page.fill('#f-date', '2024-05-03');
      await page.fill('#f-buy-in', '10');
      await page.fill('#f-cash-out', '20');
      await page.fill(id, value);
      assert.deepEqual(await fieldState(page, id.slice(1)), {note: warning, kind: warning ? 'warn' : '', invalid: false}, id + ' ' + value);
      await page.click('#session-save');
      await expect.visible(page, '#session-dialog', false);
    }
    assert.equal((await s.call('get_sessions', null)).length, 2 + cases.length);
  });

  test('Escape closes an untouched form at once and asks about a changed one; focus returns', async () => {
    const {page} = s;
    const rows = (await s.call('get_sessions', null)).length;
    await page.click('#add-btn');
    await page.keyboard.press('Escape');
    await expect.visible(page, '#session-dialog', false);
    assert.equal(await page.evaluate(() => document.activeElement.id), 'add-btn');

    await page.click('#add-btn');
    await page.fill('#f-location', 'Wynn');
    await page.keyboard.press('Escape');
    await expect.visible(page, '#session-discard');
    assert.equal(await page.isVisible('#session-dialog'), true);
    assert.equal(await page.evaluate(() => document.activeElement.id), 'session-keep');
    await page.click('#session-keep');
    await expect.visible(page, '#session-discard', false);
    assert.equal(await page.evaluate(() => document.activeElement.id), 'f-location', 'back where the player was');
    assert.equal(await page.inputValue('#f-location'), 'Wynn');

    await page.keyboard.press('Escape');
    await page.click('#session-discard-go');
    await expect.visible(page, '#session-dialog', false);
    assert.equal(await page.evaluate(() => document.activeElement.id), 'add-btn');
    assert.equal((await s.call('get_sessions', null)).length, rows);

    // Editing from the list: the untouched record closes at once, focus back on its row's button.
    await page.click('#session-body tr:first-child .edit');
    await expect.visible(page, '#session-dialog');
    await page.keyboard.press('Escape');
    await expect.visible(page, '#session-dialog', false);
    assert.equal(await page.evaluate(() => document.activeElement.classList.contains('edit')), true);
  });

  test('a refused buy-in of the live timer is said at the timer, and a written-out one is saved', async () => {
    const {page} = s;
    await page.click('#live-start');
    await page.click('#live-go');
    await expect.visible(page, '#live-bar');
    await page.fill('#live-buy-in', 'lots');
    await page.press('#live-buy-in', 'Enter');
    await expect.text(page, '#live-buy-in-error', 'Buy-in must be a number.');
    assert.equal(await page.getAttribute('#live-buy-in', 'aria-invalid'), 'true');
    assert.equal(await page.inputValue('#live-buy-in'), 'lots', 'kept for fixing');
    assert.equal(await page.$$eval('.toast.error', (n) => n.length), 0, 'no toast far away');
    // The bar sits in the window and the message right under the box.
    const [box, note] = await Promise.all(['#live-buy-in', '#live-buy-in-error'].map((q) => page.locator(q).boundingBox()));
    assert.ok(note.y >= box.y + box.height && note.y - (box.y + box.height) < 16, JSON.stringify({box, note}));
    await s.screenshot('entry-live-buy-in-refused.png');

    await page.fill('#live-buy-in', '$1,300');
    await expect.visible(page, '#live-buy-in-error', false);
    await page.press('#live-buy-in', 'Enter');
    await page.locator('.toast', {hasText: 'Buy-in saved'}).waitFor();
    assert.equal((await s.call('get_live_session')).buy_in, 1300);
    assert.equal(await page.getAttribute('#live-buy-in', 'aria-invalid'), null);
    assert.equal((await s.call('discard_live_session')).ok, true);
  });
});

describe('entering a session: screenshots for review', () => {
  for (const [width, height] of [[1280, 820], [960, 640]]) {
    test(`${width}×${height}: the dialog with a refused field and a warning`, async () => {
      const s = await open({viewport: {width, height}});
      try {
        await s.load();
        await s.page.click('#add-btn');
        await s.page.fill('#f-date', '2024-05-01');
        await s.page.fill('#f-location', 'Wynn');
        await s.page.fill('#f-buy-in', '-$200');
        await s.page.fill('#f-cash-out', '1,240');
        await s.page.fill('#f-hours', '-2');
        await s.page.click('#session-save');
        await expect.text(s.page, '#f-hours-note', 'Hours must not be negative.');
        await expect.text(s.page, '#f-buy-in-note', 'A negative buy-in: is that right?');
        // Both notes and the refused field are in the window (a short window
        // scrolls the dialog, which keeps the focused field in view).
        for (const q of ['#f-hours', '#f-hours-note', '#f-buy-in-note']) {
          const box = await s.page.locator(q).boundingBox();
          assert.ok(box.y >= 0 && box.y + box.height <= height && box.x + box.width <= width, q + ' ' + JSON.stringify(box));
        }
        await s.screenshot(`entry-dialog-error-${width}x${height}.png`);
        assert.deepEqual(s.problems, []);
      } finally {
        await s.close();
      }
    });
  }
});
