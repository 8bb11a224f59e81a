// The Bankroll view on the real page over the real program: wallets added
// through their dialog, a deposit and a transfer through the entry dialog,
// the cards moving with them and with a session; the ledger started from the
// hand-set bankroll; record text shown as text; screenshots with 8 wallets
// and 2,000 entries at the two window sizes.
'use strict';
const {describe, test, before, after, afterEach} = require('node:test');
const assert = require('node:assert/strict');
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');
const {open} = require('../support/harness');
const expect = require('../support/expect');
const {cardOf, addWallet, addEntry} = require('../support/ledger');

describe('the Bankroll view', () => {
  let s;
  before(async () => {
    s = await open();
    await s.load();
  });
  after(async () => { await s.close(); });
  afterEach(() => assert.deepEqual(s.problems, [], 'no console errors'));

  test('wallets, a deposit, a transfer and a session move the balances', async () => {
    const {page} = s;
    await page.click('#view-tab-bankroll');
    await expect.text(page, '.wallet-card.total .big', '0');
    await addWallet(page, 'Stars <b>x</b>', 'online');
    await addWallet(page, 'Cage', 'cash');
    await expect.count(page, '.wallet-card', 3);
    assert.equal(await page.$$eval('.wallet-card h3', (n) => n.map((h) => h.innerHTML).includes('Stars &lt;b&gt;x&lt;/b&gt;')), true,
      'a wallet name is shown as text');

    await addEntry(page, {kind: 'deposit', wallet: 'Stars <b>x</b>', date: '2024-05-01', amount: '$1,000'});
    await expect.text(page, cardOf('Stars <b>x</b>'), '+1,000');
    await addEntry(page, {kind: 'transfer', wallet: 'Stars <b>x</b>', to: 'Cage', date: '2024-05-02', amount: '250'});
    await expect.text(page, cardOf('Stars <b>x</b>'), '+750');
    await expect.text(page, cardOf('Cage'), '+250');
    await expect.text(page, '.wallet-card.total .big', '+1,000');
    await expect.text(page, '#ledger-table tbody tr:first-child td:nth-child(3)', 'Stars <b>x</b> → Cage');

    // A session counts in the wallet chosen for sessions without one.
    assert.equal((await s.call('add_session', {type: 'Cash', buy_in: 100, cash_out: 160, date: '2024-05-03'})).ok, true);
    await page.selectOption('#ledger-default', {label: 'Cage'});
    await expect.text(page, cardOf('Cage'), '+310');
    await expect.text(page, '.wallet-card.total .big', '+1,060');
    // The chart marks the deposit.
    await expect.count(page, '#ledger-chart .mark-deposit', 1);

    // An entry the program refuses says why in its dialog.
    await page.click('#entry-add');
    await page.selectOption('#e-kind', 'adjustment');
    await page.fill('#e-amount', '-20');
    await page.click('#entry-save');
    await expect.visible(page, '#entry-error');
    assert.match(await page.textContent('#entry-error'), /needs a note/);
    await page.click('#entry-dialog [data-close]');

    // Editing an entry from the list: the deposit becomes 1,200.
    await page.click('#ledger-table tbody tr:last-child');
    await page.fill('#e-amount', '1200');
    await page.click('#entry-save');
    await expect.text(page, cardOf('Stars <b>x</b>'), '+950');
  });

  test('the ledger starts from the hand-set bankroll, and the risk figure says which it uses', async () => {
    const t = await open();
    try {
      const {page} = t;
      assert.equal((await t.call('set_bankroll', 5000)).ok, true);
      await t.load();
      await page.click('#view-tab-bankroll');
      await expect.visible(page, '#ledger-start');
      assert.match(await page.textContent('#ledger-start-text'), /^Start the ledger with your bankroll of 5,000 set on \d{4}-\d{2}-\d{2}/);
      await page.click('#ledger-start-go');
      await expect.visible(page, '#ledger-start', false);
      await expect.text(page, '.wallet-card.total .big', '+5,000');
      await expect.text(page, '#ledger-table tbody tr:first-child td:nth-child(4)', 'Opening bankroll');
      const balances = await t.call('get_balances', null);
      assert.equal(balances.default_wallet, balances.wallets[0].uuid, 'sessions count in the new wallet');
      const insights = await t.call('get_insights', null);
      assert.deepEqual(insights.bankroll_used, {amount: 5000, source: 'ledger'});
      // The Insights card names the figure its risk of ruin is worked out against.
      for (const [cash_out, hours, date] of [[300, 4, '2024-05-02'], [150, 2, '2024-05-03'], [230, 5, '2024-05-04']])
        assert.equal((await t.call('add_session', {type: 'Cash', buy_in: 200, cash_out, hours, date})).ok, true);
      await t.load();  // the sessions came in past the page
      await page.click('#view-tab-insights');
      await page.waitForFunction(() => document.querySelector('#ins-ror-note').textContent.includes('ledger total'));
      assert.match(await page.textContent('#ins-ror-note'), /^Chance of losing the ledger total of 5,080 /);
      assert.deepEqual(t.problems, []);
    } finally {
      await t.close();
    }
  });
});

describe('the ledger\'s CSV file through the page', () => {
  test('the export of one log is imported into another and gives the same cards', async () => {
    const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'varnio-ledger-csv-'));
    const file = path.join(dir, 'ledger.csv');
    const a = await open();
    try {
      const w = (await a.call('add_wallet', {name: 'Stars', kind: 'online'})).wallet.uuid;
      const c = (await a.call('add_wallet', {name: 'Cage', kind: 'cash'})).wallet.uuid;
      await a.call('add_ledger_entry', {kind: 'deposit', amount: 900, date: '2024-05-01', wallet: w});
      await a.call('add_ledger_entry', {kind: 'transfer', amount: 300, date: '2024-05-02', wallet: w, to_wallet: c});
      await a.load();
      await a.page.click('#view-tab-bankroll');
      await a.queueDialog(file);
      await a.page.click('#ledger-export');
      await expect.text(a.page, '.toast', 'Exported 2 entries to ' + file);
      assert.deepEqual(a.problems, []);
    } finally {
      await a.close();
    }
    const b = await open();
    try {
      await b.load();
      await b.page.click('#view-tab-bankroll');
      await b.queueDialog(file);
      await b.page.click('#ledger-import');
      await expect.text(b.page, '.toast', 'Imported 2 entries, 2 new wallets');
      await expect.text(b.page, cardOf('Stars'), '+600');
      await expect.text(b.page, cardOf('Cage'), '+300');
      assert.deepEqual(b.problems, []);
    } finally {
      await b.close();
      fs.rmSync(dir, {recursive: true, force: true});
    }
  });
});

describe('the Bankroll view with 8 wallets and 2,000 entries', () => {
  for (const viewport of [{width: 1280, height: 820}, {width: 960, height: 640}]) {
    test(`pages the ledger and keeps to the window at ${viewport.width}x${viewport.height}`, async () => {
      const t = await open({viewport});
      try {
        const {page} = t;
        const names = ['PokerStars', 'GGPoker', 'Cash box', 'Bellagio cage', 'Aria cage', 'Home game', 'Party', 'Old site'];
        const uuids = [];
        for (const [i, name] of names.entries())
          uuids.push((await t.call('add_wallet', {name, kind: i < 3 ? 'online' : 'cash', currency: i === 0 ? 'USD' : null})).wallet.uuid);
        const kinds = ['deposit', 'withdrawal', 'transfer', 'bonus'];
        for (let i = 0; i < 2000; ++i) {
          const kind = kinds[i % 4];
          const month = String(1 + (i % 12)).padStart(2, '0'), day = String(1 + (i % 28)).padStart(2, '0');
          const fields = {kind, amount: kind === 'withdrawal' ? 40 : 100 + (i % 7) * 25, date: `${2020 + (i % 5)}-${month}-${day}`,
            wallet: uuids[i % 8], to_wallet: kind === 'transfer' ? uuids[(i + 1) % 8] : null, note: i % 5 ? null : 'Note ' + i};
          assert.equal((await t.call('add_ledger_entry', fields)).ok, true);
        }
        await t.call('archive_wallet', uuids[7], true);
        await t.load();
        await page.click('#view-tab-bankroll');
        await expect.count(page, '.wallet-card', 9);
        await expect.count(page, '#ledger-table tbody tr', 50);
        await expect.text(page, '#ledger-range', '1–50 of 2,000');
        await t.screenshot(`bankroll-${viewport.width}x${viewport.height}.png`);
        await page.click('#ledger-next');
        await expect.text(page, '#ledger-range', '51–100 of 2,000');
        // The page holds a page of entries and a chart reduced to its width, never the whole ledger.
        const marks = await page.$$eval('#ledger-chart circle', (n) => n.length);
        assert.ok(marks < 4000, `${marks} marks`);
        const overflow = await page.evaluate(() => document.documentElement.scrollWidth - document.documentElement.clientWidth);
        assert.equal(overflow, 0, 'nothing wider than the window');
        assert.deepEqual(t.problems, []);
      } finally {
        await t.close();
      }
    });
  }
});
