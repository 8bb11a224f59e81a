// What a full log and a narrow window do to the page: axis amounts whole or
// in k/M form and inside their chart, figures and labels never cut, the
// balance chart with a date axis, the months without sessions kept among the
// bars, the list's columns clear of its row buttons, the column map's choices
// all in view; and what an empty or one-session log says instead of figures.
'use strict';
const {describe, test, before, after, afterEach} = require('node:test');
const assert = require('node:assert/strict');
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');
const {open} = require('../support/harness');
const {seedRegular} = require('../support/regular');
const expect = require('../support/expect');

const SIZES = [{width: 1280, height: 820}, {width: 960, height: 640}];
// A whole amount with thousands separators, or a k/M form: never cents.
const AXIS_LABEL = /^−?(0|[1-9]\d{0,2}(,\d{3})*|\d+(\.\d+)?[kM])$/;

// The labels of an amount axis (texts anchored at their end in the left
// third of the drawing: the last date of a date axis ends at the right) with whatever is wrong with them: a form with cents, or a box that
// leaves the drawing to the left (cut by its edge).
function axisProblems(page, svgSelector) {
  return page.$$eval(svgSelector, (svgs, pattern) => {
    const form = new RegExp(pattern);
    const problems = [];
    for (const svgNode of svgs) {
      const frame = svgNode.getBoundingClientRect();
      const axis = [...svgNode.querySelectorAll('text[text-anchor="end"]')].filter((t) => Number(t.getAttribute('x')) < svgNode.viewBox.baseVal.width / 3);
      if (!axis.length) problems.push('no amount axis');
      for (const t of axis) {
        const box = t.getBoundingClientRect();
        if (!form.test(t.textContent)) problems.push(`"${t.textContent}" is not whole or k/M`);
        if (box.left < frame.left - 0.5) problems.push(`"${t.textContent}" is cut at the left edge`);
      }
    }
    return problems;
  }, AXIS_LABEL.source);
}

async function view(page, name) {
  await page.click('#view-tab-' + name);
  if (name === 'reports') await page.waitForFunction(() => document.querySelector('#reports').dataset.state === 'ready');
}

describe('a regular\'s log (3,000 sessions over four years, five wallets, 120 ledger entries)', () => {
  for (const viewport of SIZES) {
    describe(`at ${viewport.width}×${viewport.height}`, () => {
      let s;
      before(async () => {
        s = await open({viewport});
        await seedRegular(s);
        await s.load();
      });
      after(async () => { await s.close(); });
      afterEach(() => assert.deepEqual(s.problems, [], 'no console errors'));
      const size = `${viewport.width}x${viewport.height}`;

      test('every amount axis reads whole or k/M and is inside its chart', async () => {
        const {page} = s;
        await view(page, 'overview');
        await page.waitForSelector('#chart svg');
        assert.deepEqual(await axisProblems(page, '#chart svg'), [], 'running profit');
        await view(page, 'reports');
        assert.ok((await page.$$('#rep-chart text.rep-axis')).length >= 3, 'the months\' axis has its steps');
        assert.deepEqual(await axisProblems(page, '#rep-chart svg'), [], 'net by month');
        await s.screenshot(`cut-reports-${size}.png`);
        await view(page, 'bankroll');
        await page.waitForSelector('#ledger-chart svg');
        assert.ok((await page.$$('#ledger-chart text.ledger-axis')).length >= 3, 'the balance axis has its steps');
        assert.deepEqual(await axisProblems(page, '#ledger-chart svg'), [], 'balance');
        await view(page, 'insights');
        await page.waitForSelector('#ins-months svg');
        assert.deepEqual(await axisProblems(page, '#ins-months svg'), [], 'profit by month');
      });

      test('the balance chart names its days along the bottom, first to last, none over another', async () => {
        const {page} = s;
        await view(page, 'bankroll');
        await page.waitForSelector('#ledger-chart svg');
        const dates = await page.$$eval('#ledger-chart text.ledger-date', (nodes) =>
          nodes.map((n) => ({text: n.textContent, ...n.getBoundingClientRect().toJSON()})));
        assert.ok(dates.length >= 4, `date labels: ${dates.map((d) => d.text)}`);
        const series = await s.call('get_balance_series', null, 800);
        assert.equal(dates[0].text, 'Jan 1, 2023');  // the first session's day
        assert.equal(dates.at(-1).text, series.points.at(-1).date.replace(/^(\d+)-(\d+)-(\d+)$/,
          (_, y, m, d) => ['Jan', 'Feb', 'Mar', 'Apr', 'May', 'Jun', 'Jul', 'Aug', 'Sep', 'Oct', 'Nov', 'Dec'][m - 1] + ' ' + +d + ', ' + y));
        for (let i = 1; i < dates.length; i++) assert.ok(dates[i].left >= dates[i - 1].right, `${dates[i - 1].text} and ${dates[i].text} overlap`);
        const frame = await page.locator('#ledger-chart svg').boundingBox();
        assert.ok(dates[0].left >= frame.x - 0.5 && dates.at(-1).right <= frame.x + frame.width + 0.5, 'inside the chart');
        await s.screenshot(`cut-bankroll-${size}.png`);
      });

      test('wallet balances and the drawdown\'s figures are whole or shortened, never cut', async () => {
        const {page} = s;
        await view(page, 'bankroll');
        await expect.count(page, '.wallet-card', 6);
        assert.deepEqual(await expect.cutTexts(page, '.wallet-card .big'), []);
        // The figure shortened to fit keeps the exact one on hover.
        for (const card of await page.$$('.wallet-card .big[title]')) {
          assert.match(await card.getAttribute('title'), /^[+−]?[\d,]+\.\d\d( USD)?$/);
        }
        await view(page, 'insights');
        await page.waitForFunction(() => document.querySelector('#ins-dd-long').textContent !== '—');
        assert.deepEqual(await expect.cutTexts(page, '#insights .kv dd, #insights .kv dt'), []);
        await s.screenshot(`cut-insights-${size}.png`);
      });

      test('every Insights table fits its box, none runs past its edge or scrolls sideways', async () => {
        const {page} = s;
        await view(page, 'insights');
        await page.waitForFunction(() => document.querySelectorAll('#ins-games tbody tr').length > 0);
        const wide = await page.$$eval('#insights .ins-table', (tables) => tables.filter((t) => t.offsetParent !== null).filter((t) => {
          const box = t.closest('.ins-scroll') || t.closest('.ins-box');
          const inner = box.getBoundingClientRect().right - parseFloat(getComputedStyle(box).paddingRight);
          return t.getBoundingClientRect().right > inner + 0.5 || (box.classList.contains('ins-scroll') && box.scrollWidth > box.clientWidth);
        }).map((t) => t.id));
        assert.deepEqual(wide, []);
      });

      test('monthly bars keep to the calendar: the two months without play are slots of their own', async () => {
        const {page} = s;
        await view(page, 'insights');
        await page.waitForSelector('#ins-months svg');
        const keys = await page.$$eval('#ins-months .ins-bar', (bars) => bars.map((b) => b.dataset.key));
        assert.equal(keys.length, 48);  // January 2023 to December 2026
        assert.deepEqual(keys.slice(25, 29), ['2025-02', '2025-03', '2025-04', '2025-05']);
      });

      test('the list\'s headings are whole and no column slips under the row buttons', async () => {
        const {page} = s;
        await view(page, 'sessions');
        await expect.count(page, '#session-body tr:first-child td', 10);
        assert.deepEqual(await expect.cutTexts(page, '.sessions th .sort'), []);
        const layout = await page.evaluate(() => {
          const viewport = document.querySelector('#list-viewport');
          const actions = document.querySelector('.sessions th.actions').getBoundingClientRect();
          const field = document.querySelector('th[data-sort="field_size"]').getBoundingClientRect();
          return {scrolls: viewport.scrollWidth > viewport.clientWidth, fieldRight: field.right, actionsLeft: actions.left};
        });
        assert.equal(layout.scrolls, false, 'the list fits its box');
        assert.ok(layout.fieldRight <= layout.actionsLeft + 0.5, `Field ends at ${layout.fieldRight}, the buttons start at ${layout.actionsLeft}`);
        await s.screenshot(`cut-sessions-${size}.png`);
      });
    });
  }
});

describe('a high long ago: 1,199 sessions without a new one, at 1280×820', () => {
  let s, folder;
  before(async () => {
    s = await open();
    folder = fs.mkdtempSync(path.join(os.tmpdir(), 'varnio-drawdown-'));
    // A win of 5,000, then 1,199 losses of 1: the longest stretch without a new high is 1,199 sessions.
    const lines = ['date,type,buy_in,cash_out,hours'];
    for (let i = 0; i < 1200; i++) {
      const date = new Date(Date.UTC(2021, 0, 1) + i * 86400000).toISOString().slice(0, 10);
      lines.push(i === 0 ? `${date},Cash,100,5100,4` : `${date},Cash,100,99,4`);
    }
    fs.writeFileSync(path.join(folder, 'log.csv'), lines.join('\n') + '\n');
    assert.equal((await s.call('import_from_csv', path.join(folder, 'log.csv'))).imported, 1200);
    await s.load();
  });
  after(async () => { await s.close(); fs.rmSync(folder, {recursive: true, force: true}); });
  afterEach(() => assert.deepEqual(s.problems, [], 'no console errors'));

  test('"No new high for 1,199 sessions" is said whole', async () => {
    const {page} = s;
    await view(page, 'insights');
    await expect.text(page, '#ins-dd-long', '1,199 sessions');
    assert.deepEqual(await expect.cutTexts(page, '#insights .kv dd, #insights .kv dt'), []);
  });
});

describe('the column map of a wide file at 960×640', () => {
  let s, folder;
  before(async () => {
    s = await open({viewport: {width: 960, height: 640}});
    folder = fs.mkdtempSync(path.join(os.tmpdir(), 'varnio-wide-csv-'));
    await s.load();
  });
  after(async () => { await s.close(); fs.rmSync(folder, {recursive: true, force: true}); });
  afterEach(() => assert.deepEqual(s.problems, [], 'no console errors'));

  test('every column\'s choice is in view at once, Finish, Field size and Notes too', async () => {
    const {page} = s;
    const file = path.join(folder, 'wide.csv');
    fs.writeFileSync(file, 'Date,Game,Stakes,Location,Buy In,Cash Out,Start,End,Hours,Tips,Finish,Field size,Notes\n' +
      '03/14/2024,NLH,1/2,Bellagio,200,450,7:30 PM,11:30 PM,4,5,,,good table\n' +
      '03/16/2024,NLH MTT,,Aria,150,0,2:00 PM,8:00 PM,6,,45,180,bubble\n');
    await s.queueDialog(file);
    await page.click('#import-btn');
    await page.click('#import-csv');
    await expect.visible(page, '#csv-map-dialog');
    await expect.count(page, '#csv-map-fields select', 13);
    const outside = await page.evaluate(() => {
      const frame = document.querySelector('#csv-map-dialog').getBoundingClientRect();
      return [...document.querySelectorAll('#csv-map-fields select')].filter((n) => {
        const box = n.getBoundingClientRect();
        return box.left < frame.left || box.right > Math.min(frame.right, window.innerWidth);
      }).map((n) => n.closest('label').textContent);
    });
    assert.deepEqual(outside, []);
    // Each choice is named for its column.
    const names = await page.$$eval('#csv-map-fields .csvmap-choice span', (nodes) => nodes.map((n) => n.textContent));
    assert.deepEqual(names.slice(10), ['Finish', 'Field size', 'Notes']);
    assert.deepEqual(await Promise.all(['10', '11', '12'].map((c) => page.inputValue(`#csv-map-fields select[data-column="${c}"]`))),
      ['finish_position', 'field_size', 'notes']);
    await s.screenshot('cut-csv-map-960x640.png');
  });
});

describe('a log of one session, and an empty one', () => {
  let s;
  before(async () => { s = await open(); await s.load(); });
  after(async () => { await s.close(); });
  afterEach(() => assert.deepEqual(s.problems, [], 'no console errors'));

  test('an empty log: Reports has nothing to save, Insights asks for sessions', async () => {
    const {page} = s;
    await view(page, 'reports');
    assert.equal(await page.isDisabled('#rep-pdf'), true);
    assert.equal(await page.isDisabled('#rep-csv'), true);
    await view(page, 'insights');
    await expect.text(page, '#ins-months .ins-empty', 'Add sessions to see insights.');
    await expect.text(page, '#ins-weekdays .ins-empty', 'Add sessions to see insights.');
  });

  test('one session is the best; the worst line says there is only one', async () => {
    const {page} = s;
    assert.equal((await s.call('add_session', {type: 'Cash', date: '2024-05-01', buy_in: 100, cash_out: 245, location: 'Aria',
      game: 'NLH', expenses: 10})).ok, true);
    await page.reload();
    await s.load();
    await expect.text(page, '#best-profit', '+145');
    await expect.text(page, '#worst-where', 'Only one session so far');
    assert.notEqual((await page.textContent('#worst-profit')).trim(), '+145');
    // With a session the summary can be saved.
    await view(page, 'reports');
    await page.selectOption('#rep-year', '2024');
    await page.waitForFunction(() => document.querySelector('#rep-title').textContent === 'Year summary 2024');
    assert.equal(await page.isDisabled('#rep-pdf'), false);
    // The By game card leads with the profit (145 by hand), then the expenses and what is left (135).
    await view(page, 'insights');
    await page.waitForFunction(() => document.querySelector('#ins-profit').textContent !== '—');
    const labels = await page.evaluate(() => [...document.querySelector('#ins-games').closest('.ins-box').querySelectorAll('dt')]
      .map((n) => n.textContent));
    assert.deepEqual(labels, ['Profit', 'Expenses', 'Net after expenses']);
    await expect.text(page, '#ins-profit', '+145');
    await expect.text(page, '#ins-net', '+135');
  });
});
