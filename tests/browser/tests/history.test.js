// The records' versions on the real page over the real program: a delete
// undone from its toast and by Ctrl+Z, an edit undone by Ctrl+Z, the
// "Recently deleted" lists of the Sessions and Bankroll views, a session's
// history with what changed and a restore; an edit lost to another device's
// named in the account dialog and restored from its history; record text shown as text;
// screenshots of the two dialogs at the two window sizes.
'use strict';
const {describe, test, before, after, afterEach} = require('node:test');
const assert = require('node:assert/strict');
const {open} = require('../support/harness');
const fakeBackend = require('../support/fake_backend');
const expect = require('../support/expect');

const CASH = {type: 'Cash', date: '2024-05-01', location: 'Aria', buy_in: 100, cash_out: 250};
const liveLocations = async (s) => (await s.call('get_sessions', null)).map((r) => r.location).sort();

describe('undo, recently deleted and history', () => {
  let s;
  before(async () => {
    s = await open();
    for (const [i, location] of ['Aria', 'Wynn <b>x</b>', 'Bellagio'].entries())
      assert.equal((await s.call('add_session', {...CASH, location, date: `2024-05-0${i + 1}`})).ok, true);
    await s.load();
    await s.page.click('#view-tab-sessions');
  });
  after(async () => { await s.close(); });
  afterEach(() => assert.deepEqual(s.problems, [], 'no console errors'));

  async function deleteRow(page, location) {
    await page.locator('#session-body tr', {hasText: location}).locator('.del').click();
    await page.click('#delete-confirm');
    await expect.visible(page, '#delete-dialog', false);
  }

  test('a delete is undone from its toast, and by Ctrl+Z', async () => {
    const {page} = s;
    await deleteRow(page, 'Bellagio');
    await expect.count(page, '#session-body tr', 2);
    await page.locator('.toast', {hasText: 'Session deleted'}).getByRole('button', {name: 'Undo'}).click();
    await expect.count(page, '#session-body tr', 3);
    assert.deepEqual(await liveLocations(s), ['Aria', 'Bellagio', 'Wynn <b>x</b>']);

    await deleteRow(page, 'Aria');
    await expect.count(page, '#session-body tr', 2);
    await page.locator('#list-viewport').focus();
    await page.keyboard.press('Control+z');
    await expect.count(page, '#session-body tr', 3);
    assert.deepEqual(await liveLocations(s), ['Aria', 'Bellagio', 'Wynn <b>x</b>']);
  });

  test('Ctrl+Z undoes the last edit, and leaves a text field its own undo', async () => {
    const {page} = s;
    await page.locator('#session-body tr', {hasText: 'Aria'}).locator('.edit').click();
    await page.fill('#f-cash-out', '40');
    await page.click('#session-save');
    await expect.visible(page, '#session-dialog', false);
    await page.fill('#list-search', 'x');
    await page.keyboard.press('Control+z');  // the search box's own undo
    await page.fill('#list-search', '');
    assert.equal((await s.call('get_sessions', null)).find((r) => r.location === 'Aria').cash_out, 40);
    await page.locator('#list-viewport').focus();
    await page.keyboard.press('Control+z');
    await expect.text(page, '.toast:last-child', 'Edit undone');
    assert.equal((await s.call('get_sessions', null)).find((r) => r.location === 'Aria').cash_out, 250);
  });

  test('Recently deleted lists what was deleted and restores it', async () => {
    const {page} = s;
    await deleteRow(page, 'Wynn');
    await deleteRow(page, 'Bellagio');
    await page.click('#sessions-deleted');
    await expect.visible(page, '#deleted-dialog');
    await expect.count(page, '#deleted-list li', 2);
    assert.match(await page.textContent('#deleted-caption'), /^2 deleted records, latest first/);
    assert.match(await page.textContent('#deleted-list li:first-child .what'), /Bellagio/);
    assert.equal(await page.$$eval('#deleted-list .what', (n) => n.some((w) => w.innerHTML.includes('Wynn &lt;b&gt;x&lt;/b&gt;'))), true,
      'a location is shown as text');
    for (const viewport of [{width: 1280, height: 820}, {width: 960, height: 640}]) {
      await page.setViewportSize(viewport);
      await s.screenshot(`recently-deleted-${viewport.width}x${viewport.height}.png`);
    }
    await page.setViewportSize({width: 1280, height: 820});
    await page.locator('#deleted-list li', {hasText: 'Wynn'}).getByRole('button', {name: 'Restore'}).click();
    await expect.count(page, '#deleted-list li', 1);
    await page.click('#deleted-dialog [data-close]');
    await expect.count(page, '#session-body tr', 2);
    assert.deepEqual(await liveLocations(s), ['Aria', 'Wynn <b>x</b>']);
  });

  test("a session's history shows each change and restores a version", async () => {
    const {page} = s;
    for (const cash_out of [300, 350]) {
      await page.locator('#session-body tr', {hasText: 'Aria'}).locator('.edit').click();
      await page.fill('#f-cash-out', String(cash_out));
      await page.fill('#f-notes', 'edit to ' + cash_out);
      await page.click('#session-save');
      await expect.visible(page, '#session-dialog', false);
    }
    await page.locator('#session-body tr', {hasText: 'Aria'}).locator('.edit').click();
    await page.click('#session-history');
    await expect.visible(page, '#history-dialog');
    assert.equal(await page.textContent('#history-current'), 'Now: May 1, 2024 · Cash · Aria · +250');
    // Newest first: the edits to 350 and 300, the undone edit to 40 (its
    // undo and itself), the undone delete (its restore and itself).
    await expect.count(page, '#history-list > li', 6);
    const first = page.locator('#history-list > li').first();
    assert.match(await first.locator('.when').textContent(), /^Edited here · /);
    assert.deepEqual(await first.locator('.changes li').allTextContents(), ['Cash-out: 300 → 350', 'Notes: edit to 300 → edit to 350']);
    for (const viewport of [{width: 1280, height: 820}, {width: 960, height: 640}]) {
      await page.setViewportSize(viewport);
      await s.screenshot(`record-history-${viewport.width}x${viewport.height}.png`);
    }
    await page.setViewportSize({width: 1280, height: 820});
    await first.getByRole('button', {name: 'Restore'}).click();
    await expect.visible(page, '#history-dialog', false);
    await expect.visible(page, '#session-dialog', false);
    const aria = (await s.call('get_sessions', null)).find((r) => r.location === 'Aria');
    assert.equal(aria.cash_out, 300);
    assert.equal(aria.notes, 'edit to 300');
  });

  test('the Bankroll view lists its deleted wallets and entries', async () => {
    const {page} = s;
    const wallet = (await s.call('add_wallet', {name: 'Stars', kind: 'online'})).wallet.uuid;
    const entry = (await s.call('add_ledger_entry', {kind: 'deposit', amount: 500, date: '2024-05-01', wallet})).entry.uuid;
    assert.equal((await s.call('delete_ledger_entry', entry)).ok, true);
    await page.click('#view-tab-bankroll');
    await page.click('#ledger-deleted');
    await expect.count(page, '#deleted-list li', 1);
    assert.match(await page.textContent('#deleted-list li .what'), /^Entry: May 1, 2024 · deposit · 500 · Stars/);
    await page.getByRole('button', {name: 'Restore'}).click();
    await expect.count(page, '#deleted-list li', 0);
    await page.click('#deleted-dialog [data-close]');
    await expect.count(page, '#ledger-table tbody tr', 1);
  });
});

describe('an edit lost to another device', () => {
  let backend = null;
  let s;
  before(async () => {
    backend = await fakeBackend.start();
    s = await open({harnessArgs: backend.harnessArgs});
  });
  after(async () => {
    if (s) await s.close();
    if (backend) backend.stop();
  });
  afterEach(() => { if (s) assert.deepEqual(s.problems, [], 'no console errors'); });

  test('the account dialog says so, and its history restores it', async () => {
    const email = 'lo@example.com', password = 'correct horse 4';
    assert.equal((await s.call('auth_sign_up', email, password)).ok, true);
    assert.equal((await s.call('auth_verify_code', email, await backend.code(email))).ok, true);
    assert.equal((await s.call('add_session', CASH)).ok, true);
    assert.equal((await s.call('sync_now')).ok, true);
    const [record] = await s.call('get_sessions', null);
    // Another device's edit, stamped an hour ahead: newer than any edit made here now.
    const token = await backend.signIn(email, password);
    const ahead = new Date(Date.now() + 3600e3).toISOString();
    await backend.push(token, [{...CASH, uuid: record.uuid, cash_out: 999, updated_at: ahead, deleted: false}]);

    await s.load();
    const {page} = s;
    await page.locator('#session-body tr', {hasText: 'Aria'}).locator('.edit').click();
    await page.fill('#f-cash-out', '400');
    await page.click('#session-save');
    await expect.visible(page, '#session-dialog', false);
    await page.click('#account-pill');
    await page.click('#sync-now');
    const note = page.locator('#acct-lost', {hasText: '1 of your edits lost to a newer edit from another device — see its history'});
    await note.waitFor();
    await page.click('#acct-lost .history-link');
    await expect.visible(page, '#history-dialog');
    const lost = page.locator('#history-list > li', {hasText: 'Your edit, lost'});
    assert.deepEqual(await lost.locator('.changes li').allTextContents(), ['Cash-out: 400 → 999']);
    await lost.getByRole('button', {name: 'Restore'}).click();
    await expect.visible(page, '#history-dialog', false);
    assert.equal((await s.call('sync_now')).ok, true);
    assert.equal((await s.call('get_sessions', null))[0].cash_out, 400);
    assert.equal((await s.call('sync_status')).lost_edits, undefined);
  });
});
