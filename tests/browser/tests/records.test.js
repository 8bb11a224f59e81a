// The session list, figures, chart, filters and bankroll of the real page,
// driven as a player would, over the real program through the UI harness.
'use strict';
const {describe, test, before, after, afterEach} = require('node:test');
const assert = require('node:assert/strict');
const {open} = require('../support/harness');
const {seedByImport} = require('../support/seed');
const expect = require('../support/expect');

function localToday() {
  const d = new Date();
  const pad = (n) => String(n).padStart(2, '0');
  return `${d.getFullYear()}-${pad(d.getMonth() + 1)}-${pad(d.getDate())}`;
}

async function fillSession(page, fields) {
  if (fields.type) await page.selectOption('#f-type', fields.type);
  const ids = {date: '#f-date', location: '#f-location', buy_in: '#f-buy-in', cash_out: '#f-cash-out', hours: '#f-hours',
    big_blind: '#f-big-blind', field_size: '#f-field-size'};
  for (const [key, id] of Object.entries(ids)) if (key in fields) await page.fill(id, String(fields[key]));
}

describe('records through the dialogs', () => {
  let s;
  before(async () => { s = await open(); await s.load(); });
  after(async () => { await s.close(); });
  afterEach(() => assert.deepEqual(s.problems, [], 'no console errors'));

  test('an empty log reads as dashes and an empty chart, never NaN or null', async () => {
    const {page} = s;
    await expect.visible(page, '#chart-empty');
    await expect.text(page, '#total-profit', '0');
    for (const id of ['#win-rate', '#cash-hourly', '#bb100', '#avg-hours', '#tourn-roi', '#tourn-avg-buyin', '#best-profit',
      '#worst-profit', '#bankroll-amount']) await expect.text(page, id, '—');
    const body = await page.textContent('main');
    assert.doesNotMatch(body, /NaN|null|undefined/);
  });

  test('add with Enter, a refused write shows the program\'s message, Escape closes and focus returns', async () => {
    const {page} = s;
    await page.click('#add-btn');
    await expect.visible(page, '#session-dialog');
    await fillSession(page, {type: 'Cash', date: '2024-05-01', location: 'Aria', buy_in: 100, cash_out: 250, hours: 2, big_blind: 2});
    await page.press('#f-cash-out', 'Enter');
    await expect.visible(page, '#session-dialog', false);
    assert.equal(await page.evaluate(() => document.activeElement.id), 'add-btn');
    await expect.count(page, '#session-body tr', 1);
    assert.deepEqual(await expect.column(page, 2), ['Aria']);
    await expect.text(page, '#total-profit', '+150');
    await expect.text(page, '#cash-hourly', '+75 /h');
    await expect.text(page, '#bb100', '+150.0');
    await expect.text(page, '#win-rate', '100.0%');
    await expect.visible(page, '#chart-empty', false);
    await expect.count(page, '#chart svg circle[r="2.6"]', 1);
    // The one session's date label is drawn whole inside the chart.
    const [label, frame] = await page.$$eval('#chart svg', ([root]) => {
      const text = [...root.querySelectorAll('text')].find((t) => t.textContent === 'May 1, 2024');
      const box = text ? text.getBBox() : null;
      return [box && {x: box.x, width: box.width}, {width: root.viewBox.baseVal.width, height: root.viewBox.baseVal.height}];
    });
    assert.ok(label && label.x >= 0 && label.x + label.width <= frame.width, JSON.stringify({label, frame}));

    // The program refuses a session without a date; its own words are shown.
    await page.click('#add-btn');
    await fillSession(page, {date: '', buy_in: 10, cash_out: 20});
    await page.press('#f-buy-in', 'Enter');
    await expect.text(page, '#f-date-note', 'Date required.');
    await page.keyboard.press('Escape');  // changed: asks first
    await page.click('#session-discard-go');
    await expect.visible(page, '#session-dialog', false);
    assert.equal(await page.evaluate(() => document.activeElement.id), 'add-btn');
    await expect.count(page, '#session-body tr', 1);
  });

  test('edit and delete change list, figures and chart; delete asks first', async () => {
    const {page} = s;
    await page.click('#session-body tr .edit');
    await expect.visible(page, '#session-dialog');
    await expect.text(page, '#session-title', 'Edit session');
    assert.equal(await page.inputValue('#f-location'), 'Aria');
    await page.fill('#f-cash-out', '50');
    await page.fill('#f-location', 'Bellagio');
    await page.click('#session-save');
    await expect.visible(page, '#session-dialog', false);
    await expect.text(page, '#total-profit', '−50');
    assert.deepEqual(await expect.column(page, 2), ['Bellagio']);
    assert.deepEqual(await expect.column(page, 5), ['−50']);
    // The one session is the best; the worst line says there is only one.
    await expect.text(page, '#best-profit', '−50');
    await expect.text(page, '#worst-where', 'Only one session so far');
    await expect.count(page, '#loc-body tr', 1);
    await expect.text(page, '#loc-body tr td', 'Bellagio');

    // Keeping it changes nothing.
    await page.click('#session-body tr .del');
    await expect.visible(page, '#delete-dialog');
    assert.match(await page.textContent('#delete-what'), /May 1, 2024 · Cash · Bellagio · −50/);
    await page.click('#delete-dialog [data-close]');
    await expect.visible(page, '#delete-dialog', false);
    await expect.count(page, '#session-body tr', 1);

    await page.click('#session-body tr .del');
    await page.click('#delete-confirm');
    await expect.visible(page, '#delete-dialog', false);
    await expect.count(page, '#session-body tr', 0);
    await expect.text(page, '#total-profit', '0');
    await expect.visible(page, '#chart-empty');
    assert.deepEqual(await s.call('get_sessions', null), []);
  });
});

describe('filters, bankroll and chart', () => {
  let s;
  before(async () => {
    s = await open();
    for (const fields of [
      {type: 'Cash', date: '2024-01-10', location: 'Aria', buy_in: 200, cash_out: 300, hours: 4},
      {type: 'Tournament', date: '2024-02-10', location: 'Wynn', buy_in: 50, cash_out: 0, field_size: 120},
      {type: 'Cash', date: '2024-03-10', location: 'Wynn', buy_in: 100, cash_out: 130, hours: 1},
    ]) assert.equal((await s.call('add_session', fields)).ok, true);
    await s.load();
  });
  after(async () => { await s.close(); });
  afterEach(() => assert.deepEqual(s.problems, [], 'no console errors'));

  test('type, location and dates filter the list and the figures together', async () => {
    const {page} = s;
    await expect.text(page, '#total-profit', '+80');
    await page.click('#type-filter [data-type="Cash"]');
    await expect.count(page, '#session-body tr', 2);
    await expect.text(page, '#total-profit', '+130');
    await expect.text(page, '#tourn-profit', '0');
    await expect.text(page, '#tourn-roi', '—');
    // The location table covers every session whatever the filter.
    await expect.count(page, '#loc-body tr', 2);

    await page.selectOption('#location-filter', 'Wynn');
    await expect.count(page, '#session-body tr', 1);
    await expect.text(page, '#total-profit', '+30');
    await expect.text(page, '#cash-hourly', '+30 /h');

    await page.click('#clear-filters');
    await expect.count(page, '#session-body tr', 3);
    await page.fill('#from-filter', '2024-02-01');
    await expect.count(page, '#session-body tr', 2);
    await page.fill('#to-filter', '2024-02-28');
    await expect.count(page, '#session-body tr', 1);
    await expect.text(page, '#total-profit', '−50');
    await expect.text(page, '#tourn-roi', '−100.0%');
    assert.deepEqual(await expect.column(page, 0), ['Feb 10, 2024']);

    // A row of the location table filters by that place.
    await page.click('#clear-filters');
    await page.click('#loc-body tr:has-text("Aria")');
    await expect.count(page, '#session-body tr', 1);
    assert.equal(await page.inputValue('#location-filter'), 'Aria');
    await expect.text(page, '#total-profit', '+100');
    await page.click('#clear-filters');
    await expect.count(page, '#session-body tr', 3);
  });

  test('the bankroll is set in place with its date; refusals show the program\'s message', async () => {
    const {page} = s;
    await page.click('#bankroll-edit');
    await page.fill('#bankroll-input', ' 1500 ');
    await page.press('#bankroll-input', 'Enter');
    await expect.text(page, '#bankroll-amount', '1,500');
    const [y, m, d] = localToday().split('-').map(Number);
    const months = ['Jan', 'Feb', 'Mar', 'Apr', 'May', 'Jun', 'Jul', 'Aug', 'Sep', 'Oct', 'Nov', 'Dec'];
    await expect.text(page, '#bankroll-date', `Set on ${months[m - 1]} ${d}, ${y}`);
    assert.deepEqual(await s.call('get_settings'), {bankroll: 1500, bankroll_updated: localToday()});

    await page.click('#bankroll-edit');
    await page.fill('#bankroll-input', 'lots');
    await page.press('#bankroll-input', 'Enter');
    await expect.visible(page, '#bankroll-error');
    assert.notEqual((await page.textContent('#bankroll-error')).trim(), '');
    await page.press('#bankroll-input', 'Escape');
    await expect.visible(page, '#bankroll-form', false);
    await expect.text(page, '#bankroll-amount', '1,500');

    await page.click('#bankroll-edit');
    await page.fill('#bankroll-input', '-250');
    await page.press('#bankroll-input', 'Enter');
    await expect.visible(page, '#bankroll-error');
    assert.equal((await page.textContent('#bankroll-error')).trim(), 'Bankroll must not be negative.');
    await page.press('#bankroll-input', 'Escape');
    await expect.text(page, '#bankroll-amount', '1,500');
  });

  test('the chart cursor shows each session by mouse and by keyboard', async () => {
    const {page} = s;
    const tip = '#chart-tip';
    // The second session in chart order: 2024-02-10 at Wynn.
    const box = await page.locator('#chart').boundingBox();
    const point = await page.$eval('#chart svg', (root) => {
      const dots = root.querySelectorAll('circle[r="2.6"]');
      return {x: +dots[1].getAttribute('cx'), y: +dots[1].getAttribute('cy')};
    });
    await page.mouse.move(box.x + point.x, box.y + point.y);
    await expect.visible(page, tip);
    await expect.text(page, `${tip} .t-head`, '2024-02-10');
    await expect.text(page, `${tip} .t-loc`, 'Wynn');
    const tipText = await page.textContent(tip);
    assert.match(tipText, /Profit−50/);
    assert.match(tipText, /Buy-in50/);
    assert.match(tipText, /Cash-out0/);
    assert.match(tipText, /Running\+50/);

    await page.mouse.move(0, 0);
    await page.focus('#chart');
    await expect.text(page, `${tip} .t-head`, '2024-03-10');
    await page.keyboard.press('ArrowLeft');
    await expect.text(page, `${tip} .t-head`, '2024-02-10');
    await page.keyboard.press('Home');
    await expect.text(page, `${tip} .t-head`, '2024-01-10');
    assert.match(await page.textContent(tip), /Profit\+100/);
    await page.keyboard.press('Escape');
    await expect.visible(page, tip, false);
    // Zero line and axis labels are drawn.
    assert.ok(await page.$('#chart svg line[stroke-dasharray="5 4"]'));
    assert.ok((await page.$$('#chart svg text')).length >= 4);
  });
});

describe('record text is text', () => {
  const XSS = '<img src=x onerror=window.__x=1>';
  let s;
  before(async () => { s = await open(); await s.load(); });
  after(async () => { await s.close(); });
  afterEach(() => assert.deepEqual(s.problems, [], 'no console errors'));

  test('a location holding markup renders as that text and runs nothing', async () => {
    const {page} = s;
    await page.click('#add-btn');
    await fillSession(page, {type: 'Cash', date: '2024-06-01', location: XSS, buy_in: 10, cash_out: 40});
    await page.press('#f-location', 'Enter');
    await expect.count(page, '#session-body tr', 1);
    // A type with markup too, straight through the program.
    assert.equal((await s.call('add_session', {type: '<b>bold</b>', date: '2024-06-02', location: XSS, buy_in: 5, cash_out: 1})).ok, true);
    await page.click('#type-filter [data-type="Cash"]');
    await page.click('#type-filter [data-type="All"]');
    await expect.count(page, '#session-body tr', 2);

    assert.deepEqual(await expect.column(page, 2), [XSS, XSS]);
    assert.deepEqual(await expect.column(page, 1), ['<b>bold</b>', 'Cash']);
    await expect.text(page, '#loc-body tr td', XSS);
    assert.equal(await page.$eval('#location-filter', (sel) => sel.options[1].textContent), XSS);
    assert.match(await page.textContent('#best-where'), /<img src=x onerror=window.__x=1>/);
    await page.focus('#chart');
    await expect.text(page, '#chart-tip .t-loc', XSS);

    assert.equal(await page.$$eval('main img, dialog img, .tip img', (n) => n.length), 0);
    assert.equal(await page.$$eval('#session-body b', (n) => n.length), 0);
    assert.equal(await page.evaluate(() => window.__x), undefined);
  });
});

describe('screenshots for review', () => {
  for (const [width, height] of [[1280, 820], [960, 640]]) {
    test(`${width}×${height} with a few years of sessions`, async () => {
      const s = await open({viewport: {width, height}});
      try {
        await seedByImport(s, 600);
        await s.load();
        await expect.text(s.page, '#list-caption', '600 sessions');
        // Only the rows in view (and a margin) are in the page.
        const rows = await s.page.$$eval('#session-body tr', (r) => r.length);
        assert.ok(rows > 5 && rows < 150, `${rows} rows in the page`);
        // Everything fits the width: nothing scrolls sideways, no column is cut.
        assert.ok(await s.page.evaluate(() => document.documentElement.scrollWidth <= window.innerWidth));
        const clipped = await s.page.evaluate(() => {
          const out = [];
          for (const box of [document.querySelector('.loc-scroll'), document.querySelector('#list-viewport')])
            if (box.scrollWidth > box.clientWidth) out.push(box.className + ' scrolls sideways');
          for (const td of document.querySelectorAll('#loc-body td:not(.name), #session-body td, .card .big, .card dd'))
            if (td.scrollWidth > td.clientWidth + 1) out.push(td.id || td.textContent);
          return out;
        });
        assert.deepEqual(clipped, []);
        const box = await s.page.locator('#chart').boundingBox();
        await s.page.mouse.move(box.x + box.width * 0.62, box.y + box.height / 2);
        await expect.visible(s.page, '#chart-tip');
        await s.screenshot(`varnio-${width}x${height}.png`);
        await s.page.click('#session-body tr .edit');
        await expect.visible(s.page, '#session-dialog');
        await s.screenshot(`varnio-${width}x${height}-edit.png`);
        assert.deepEqual(s.problems, []);
      } finally {
        await s.close();
      }
    });
  }
});
