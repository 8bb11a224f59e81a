// Two open wallets of one name, as two devices leave them after each made
// one offline (here: one restored from the archive beside its namesake):
// each card says so and offers "Merge" and "Rename"; a merge moves the
// money into the other wallet and keeps the total, a rename ends the notice.
'use strict';
const {describe, test, before, after, afterEach} = require('node:test');
const assert = require('node:assert/strict');
const {open} = require('../support/harness');
const expect = require('../support/expect');
const {cardOf} = require('../support/ledger');

const twinOf = (name) => `.wallet-card.twin:has(h3[title="${name}"])`;

// A wallet named `name` beside an open one of the same name: made while its
// namesake is archived, then the namesake comes back.
async function twinBeside(s, namesake, name, deposit) {
  assert.equal((await s.call('archive_wallet', namesake, true)).ok, true);
  const made = (await s.call('add_wallet', {name, kind: 'cash'})).wallet.uuid;
  assert.equal((await s.call('add_ledger_entry', {kind: 'deposit', amount: deposit, date: '2024-05-02', wallet: made})).ok, true);
  assert.equal((await s.call('archive_wallet', namesake, false)).ok, true, 'a restore beside a namesake is taken');
  return made;
}

describe('wallets of one name in the Bankroll view', () => {
  let s;
  before(async () => {
    s = await open();
  });
  after(async () => { await s.close(); });
  afterEach(() => assert.deepEqual(s.problems, [], 'no console errors'));

  test('the twins say so on their cards; a merge moves the money and keeps the total; a rename ends it', async () => {
    const {page} = s;
    const stars = (await s.call('add_wallet', {name: 'Stars', kind: 'online'})).wallet.uuid;
    await s.call('add_ledger_entry', {kind: 'deposit', amount: 100, date: '2024-05-01', wallet: stars});
    const lower = await twinBeside(s, stars, 'stars', 40);
    assert.equal((await s.call('add_session', {type: 'Cash', buy_in: 20, cash_out: 30, date: '2024-05-03', wallet: lower})).ok, true);
    await s.load();
    await page.click('#view-tab-bankroll');
    await expect.count(page, '.wallet-card.twin', 2);
    await expect.text(page, `${twinOf('Stars')} .twin-notice span`, 'Same name as "stars".');
    await expect.text(page, `${twinOf('stars')} .twin-notice span`, 'Same name as "Stars".');
    await expect.text(page, cardOf('stars'), '+50');
    await expect.text(page, '.wallet-card.total .big', '+150');
    await s.screenshot('bankroll-twins.png');

    // Merge "stars" into "Stars": the dialog names the other by its kind and balance.
    await page.click(`${twinOf('stars')} .twin-merge`);
    await expect.visible(page, '#merge-dialog');
    assert.match(await page.textContent('#merge-text'), /^Every entry and session of "stars" \(\+50\) moves into/);
    assert.deepEqual(await page.$$eval('#merge-into option', (o) => o.map((x) => x.textContent)), ['Stars · Online · +100']);
    await page.click('#merge-save');
    await expect.visible(page, '#merge-dialog', false);
    await expect.text(page, '.toast', 'Wallets merged: 2 records moved');
    await expect.count(page, '.wallet-card', 2);
    await expect.count(page, '.wallet-card.twin', 0);
    await expect.text(page, cardOf('Stars'), '+150');
    await expect.text(page, '.wallet-card.total .big', '+150');

    // Twins again; "Rename" opens the wallet's dialog, and a new name ends the notice.
    await twinBeside(s, stars, 'STARS', 5);
    await s.load();
    await page.click('#view-tab-bankroll');
    await expect.count(page, '.wallet-card.twin', 2);
    await page.click(`${twinOf('STARS')} .twin-rename`);
    await expect.visible(page, '#wallet-dialog');
    assert.equal(await page.inputValue('#w-name'), 'STARS');
    await page.fill('#w-name', 'Stars cash');
    await page.click('#wallet-save');
    await expect.visible(page, '#wallet-dialog', false);
    await expect.count(page, '.wallet-card.twin', 0);
    await expect.text(page, cardOf('Stars cash'), '+5');
    await expect.text(page, '.wallet-card.total .big', '+155');
  });
});
