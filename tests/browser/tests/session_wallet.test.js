// The session dialog's wallet choice on the real page over the real program:
// a session paid from a wallet moves that wallet's card and no other, the
// next new session (the live timer's too) starts in it, a session moved to no
// wallet counts in the default wallet; a wallet the program refuses is said
// under the field; a session keeps an archived wallet, or one not on this
// computer yet, through an edit; a log without a wallet to choose shows no
// choice; screenshots of the dialog and the Bankroll view at both sizes.
'use strict';
const {describe, test, before, after, afterEach} = require('node:test');
const assert = require('node:assert/strict');
const {execFileSync} = require('node:child_process');
const {open} = require('../support/harness');
const expect = require('../support/expect');
const {cardOf, addWallet, addEntry} = require('../support/ledger');

const choices = (page) => page.$$eval('#f-wallet option', (o) => o.map((x) => x.textContent));
const chosen = (page) => page.$eval('#f-wallet', (s) => s.options[s.selectedIndex].textContent);
const walletUuid = async (s, name) => (await s.call('get_wallets')).wallets.find((w) => w.name === name).uuid;

async function fillSession(page, fields) {
  await page.fill('#f-date', fields.date);
  await page.fill('#f-buy-in', fields.buy_in);
  await page.fill('#f-cash-out', fields.cash_out);
}
async function save(page) {
  await page.click('#session-save');
  await expect.visible(page, '#session-dialog', false);
}

describe('choosing the wallet of a session', () => {
  const STARS = 'Stars <b>x</b>';  // a name with markup: shown as text
  let s;
  before(async () => {
    s = await open();
    await s.load();
  });
  after(async () => { await s.close(); });
  afterEach(() => assert.deepEqual(s.problems, [], 'no console errors'));

  test('a session in a wallet moves that wallet alone, the next starts in it, no wallet counts in the default', async () => {
    const {page} = s;
    await page.click('#view-tab-bankroll');
    await addWallet(page, 'Cash box', 'cash');
    await addWallet(page, STARS, 'online');
    await page.selectOption('#ledger-default', {label: 'Cash box'});
    await expect.text(page, '.wallet-card:has(h3[title="Cash box"]) .sub', 'Cash · sessions');
    await addEntry(page, {kind: 'deposit', wallet: 'Cash box', date: '2024-05-01', amount: '500'});
    await expect.text(page, cardOf('Cash box'), '+500');

    // Added while the Bankroll view is in front: it shows the new balance at once.
    await page.click('#add-btn');
    await expect.visible(page, '#f-wallet-row');
    assert.deepEqual(await choices(page), ['Default wallet (Cash box)', 'Cash box', STARS]);
    assert.equal(await chosen(page), 'Default wallet (Cash box)', 'no session has named a wallet yet');
    await fillSession(page, {date: '2024-05-02', buy_in: '100', cash_out: '250'});
    await page.selectOption('#f-wallet', {label: STARS});
    await save(page);
    await expect.text(page, cardOf(STARS), '+150');
    await expect.text(page, cardOf('Cash box'), '+500');
    const stars = await walletUuid(s, STARS);
    const [record] = await s.call('get_sessions', null);
    assert.equal(record.wallet, stars);

    // The next new session starts in the wallet of the last one added.
    await page.click('#add-btn');
    await expect.visible(page, '#f-wallet-row');
    assert.equal(await chosen(page), STARS);
    await page.click('#session-dialog [data-close]');

    // The list names the wallet on hover; its edit shows it chosen.
    await page.click('#view-tab-sessions');
    await expect.count(page, '#session-body tr', 1);
    assert.equal(await page.getAttribute('#session-body tr', 'title'), 'Wallet: ' + STARS);
    await page.click('#session-body tr .edit');
    await expect.visible(page, '#f-wallet-row');
    assert.equal(await chosen(page), STARS);
    await page.selectOption('#f-wallet', '');
    await save(page);
    assert.equal((await s.call('get_session', record.id)).wallet, null);
    // No wallet, nothing on hover, once the list has read the record again.
    await page.waitForFunction(() => !document.querySelector('#session-body tr').hasAttribute('title'));

    // Shown again, the Bankroll view has the session in the default wallet.
    await page.click('#view-tab-bankroll');
    await expect.text(page, cardOf('Cash box'), '+650');
    await expect.text(page, cardOf(STARS), '0');
  });

  test('a wallet the program refuses is said under the field, and choosing another clears it', async () => {
    const {page} = s;
    await page.click('#view-tab-overview');
    await page.click('#add-btn');
    await fillSession(page, {date: '2024-05-03', buy_in: '50', cash_out: '80'});
    await page.selectOption('#f-wallet', {label: STARS});
    // Archived behind the page's back, as another window could.
    assert.equal((await s.call('archive_wallet', await walletUuid(s, STARS), true)).ok, true);
    await page.click('#session-save');
    await expect.text(page, '#f-wallet-note', 'The wallet is archived; restore it first.');
    assert.equal(await page.getAttribute('#f-wallet', 'aria-invalid'), 'true');
    assert.equal(await page.evaluate(() => document.activeElement.id), 'f-wallet');
    assert.equal(await page.isVisible('#session-error'), false, 'not above the buttons');
    await page.selectOption('#f-wallet', {label: 'Cash box'});
    await expect.text(page, '#f-wallet-note', '');
    assert.equal(await page.getAttribute('#f-wallet', 'aria-invalid'), null);
    await save(page);
    const added = (await s.call('get_sessions', null)).find((r) => r.date === '2024-05-03');
    assert.equal(added.wallet, await walletUuid(s, 'Cash box'));
  });

  test('the live timer\'s session starts in the last wallet too, and is saved in it', async () => {
    const {page} = s;
    await page.click('#live-start');
    await expect.visible(page, '#live-dialog');
    await page.fill('#live-start-buy-in', '60');
    await page.click('#live-go');
    await expect.visible(page, '#live-bar');
    await page.click('#live-stop');
    await expect.text(page, '#session-title', 'Save live session');
    assert.equal(await chosen(page), 'Cash box', 'the wallet of the session added last');
    await page.fill('#f-cash-out', '95');
    await save(page);
    await expect.visible(page, '#live-bar', false);
    const saved = (await s.call('get_sessions', null)).find((r) => r.buy_in === 60);
    assert.equal(saved.wallet, await walletUuid(s, 'Cash box'));
  });
});

describe('a session keeps a wallet this computer cannot offer', () => {
  const ELSEWHERE = '5d0c7d8e-2f51-4c1b-9a77-0d3f6e2b9c41';
  // How the session's wallet came to be one the dialog cannot offer, what
  // the dialog says of it, and the wallets it offers beside it.
  const cases = [
    {name: 'archived', label: 'Old cage (archived)', open: ['Stars'],
      arrange: async (t, uuids) => assert.equal((await t.call('archive_wallet', uuids.old, true)).ok, true)},
    {name: 'not on this computer yet (pulled before its wallet)', label: 'Wallet not on this computer yet', open: ['Old cage', 'Stars'],
      arrange: async (t) => {
        const {db_file: db} = await t.info();
        execFileSync('sqlite3', [db, `UPDATE sessions SET wallet='${ELSEWHERE}'`]);
      }},
  ];
  for (const c of cases) {
    test(`${c.name}: the edit shows it chosen and saves it unchanged`, async () => {
      const t = await open();
      try {
        const {page} = t;
        const uuids = {old: (await t.call('add_wallet', {name: 'Old cage', kind: 'cash'})).wallet.uuid,
          stars: (await t.call('add_wallet', {name: 'Stars', kind: 'online'})).wallet.uuid};
        const added = await t.call('add_session', {type: 'Cash', date: '2024-04-02', buy_in: 100, cash_out: 40, wallet: uuids.old});
        assert.equal(added.ok, true, JSON.stringify(added));
        const [{id}] = await t.call('get_sessions', null);
        await c.arrange(t, uuids);
        const stored = (await t.call('get_session', id)).wallet;
        assert.ok(stored, 'the session names its wallet');
        await t.load();
        await page.click('#view-tab-sessions');
        await expect.count(page, '#session-body tr', 1);
        assert.equal(await page.getAttribute('#session-body tr', 'title'),
          c.label.startsWith('Wallet') ? c.label : 'Wallet: ' + c.label);
        await page.click('#session-body tr .edit');
        await expect.visible(page, '#f-wallet-row');
        assert.equal(await chosen(page), c.label);
        assert.deepEqual(await choices(page), ['No wallet (unassigned)', ...c.open, c.label]);
        await page.fill('#f-cash-out', '70');
        await save(page);
        const saved = await t.call('get_session', id);
        assert.deepEqual([saved.cash_out, saved.wallet], [70, stored]);
        // A new session is never offered it.
        await page.click('#add-btn');
        assert.deepEqual(await choices(page), ['No wallet (unassigned)', ...c.open]);
        assert.deepEqual(t.problems, []);
      } finally {
        await t.close();
      }
    });
  }
});

describe('a log without a wallet to choose', () => {
  // Nothing to choose: the dialog is the one it always was.
  const cases = [
    {name: 'no wallet at all', arrange: async () => {}},
    {name: 'only an archived wallet', arrange: async (t) => {
      const uuid = (await t.call('add_wallet', {name: 'Closed site', kind: 'online'})).wallet.uuid;
      assert.equal((await t.call('archive_wallet', uuid, true)).ok, true);
    }},
  ];
  for (const c of cases) {
    test(`${c.name}: no wallet choice, and the session names none`, async () => {
      const t = await open();
      try {
        const {page} = t;
        await c.arrange(t);
        await t.load();
        await page.click('#add-btn');
        await expect.visible(page, '#session-dialog');
        assert.equal(await page.isVisible('#f-wallet-row'), false);
        await fillSession(page, {date: '2024-05-04', buy_in: '20', cash_out: '35'});
        await save(page);
        const [record] = await t.call('get_sessions', null);
        assert.equal(record.wallet, null);
        assert.deepEqual(t.problems, []);
      } finally {
        await t.close();
      }
    });
  }
});

describe('the wallet choice: screenshots for review', () => {
  for (const [width, height] of [[1280, 820], [960, 640]]) {
    test(`${width}×${height}: the dialog with the choice open on a long name, and the Bankroll view`, async () => {
      const t = await open({viewport: {width, height}});
      try {
        const {page} = t;
        const LONG = 'Casino de Montréal, salle de poker, caisse principale du soir';
        const names = ['PokerStars', 'GGPoker', 'Cash box', 'Bellagio cage', 'Aria cage', 'Home game', 'Party', LONG.slice(0, 60)];
        const uuids = [];
        for (const [i, name] of names.entries())
          uuids.push((await t.call('add_wallet', {name, kind: i < 2 ? 'online' : 'cash'})).wallet.uuid);
        assert.equal((await t.call('set_default_wallet', uuids[2])).ok, true);
        await t.call('add_ledger_entry', {kind: 'deposit', amount: 2000, date: '2024-05-01', wallet: uuids[0]});
        const added = await t.call('add_session', {type: 'Cash', date: '2024-05-02', buy_in: 200, cash_out: 545, wallet: uuids[7],
          location: 'Bellagio', hours: 4, big_blind: 5});
        assert.equal(added.ok, true);
        await t.load();
        await page.click('#view-tab-sessions');
        await page.click('#session-body tr .edit');
        await expect.visible(page, '#f-wallet-row');
        assert.equal(await chosen(page), LONG.slice(0, 60));
        assert.equal(await page.getAttribute('#f-wallet', 'title'), LONG.slice(0, 60), 'the whole name on hover');
        // The whole form and its buttons are in the window, and the choice
        // sits in the row the other fields leave free (no taller dialog).
        for (const q of ['#f-wallet', '#session-save', '#f-notes']) {
          const box = await page.locator(q).boundingBox();
          assert.ok(box.y >= 0 && box.y + box.height <= height && box.x + box.width <= width, q + ' ' + JSON.stringify(box));
        }
        const [wallet, expenses] = await Promise.all(['#f-wallet', '#f-expenses'].map((q) => page.locator(q).boundingBox()));
        assert.equal(Math.round(wallet.y), Math.round(expenses.y), 'beside the expenses');
        await t.screenshot(`session-wallet-dialog-${width}x${height}.png`);
        await page.click('#session-dialog [data-close]');
        await page.click('#view-tab-bankroll');
        await expect.text(page, cardOf('PokerStars'), '+2,000');
        await expect.text(page, cardOf(LONG.slice(0, 60)), '+345');
        const overflow = await page.evaluate(() => document.documentElement.scrollWidth - document.documentElement.clientWidth);
        assert.equal(overflow, 0, 'nothing wider than the window');
        await t.screenshot(`session-wallet-bankroll-${width}x${height}.png`);
        assert.deepEqual(t.problems, []);
      } finally {
        await t.close();
      }
    });
  }
});
