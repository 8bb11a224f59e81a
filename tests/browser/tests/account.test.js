// The account and sync panel against the fake backend: sign-up with the
// mailed code, sync now, sign-out, the owner guard with its device reset, a
// session the server refuses, and a sign-up of an address that has an account.
'use strict';
const {describe, test, before, after, afterEach} = require('node:test');
const assert = require('node:assert/strict');
const {open} = require('../support/harness');
const fakeBackend = require('../support/fake_backend');
const expect = require('../support/expect');

async function signUpWithCode(s, backend, email, password) {
  const {page} = s;
  await page.click('#tab-sign-up');
  await page.fill('#cred-email', email);
  await page.fill('#cred-password', password);
  await page.press('#cred-password', 'Enter');
  await expect.visible(page, '#acct-code');
  await expect.text(page, '#code-email', email);
  await page.fill('#code-input', await backend.code(email));
  await page.press('#code-input', 'Enter');
  await expect.visible(page, '#acct-in');
  await expect.text(page, '#acct-email', email);
}

describe('account and sync', () => {
  let backend = null;
  let s;
  before(async () => {
    backend = await fakeBackend.start();
    s = await open({harnessArgs: backend.harnessArgs});
    assert.equal((await s.info()).backend_wired, true, 'the harness talks to the fake backend');
    await s.load();
  });
  after(async () => {
    if (s) await s.close();
    if (backend) backend.stop();
  });
  afterEach(() => { if (s) assert.deepEqual(s.problems, [], 'no console errors'); });

  test('a wrong code says what to do; the first cycle after the code shows its end at once', async () => {
    const {page} = s;
    // Written while signed out: pending for the first cycle, enough of them
    // that the cycle outlasts the panel's first read after the code.
    const fs = require('node:fs');
    const os = require('node:os');
    const path = require('node:path');
    const folder = fs.mkdtempSync(path.join(os.tmpdir(), 'varnio-first-cycle-'));
    const rows = Array.from({length: 3000}, (_, i) => `2024-06-${String(1 + (i % 28)).padStart(2, '0')},Cash,${100 + i},120`);
    fs.writeFileSync(path.join(folder, 'log.csv'), ['date,type,buy_in,cash_out', ...rows].join('\n'));
    assert.equal((await s.call('import_from_csv', path.join(folder, 'log.csv'))).imported, 3000);
    fs.rmSync(folder, {recursive: true, force: true});
    await page.click('#account-pill');
    await page.click('#tab-sign-up');
    await page.fill('#cred-email', 'cy@example.com');
    await page.fill('#cred-password', 'correct horse 3');
    await page.press('#cred-password', 'Enter');
    await expect.visible(page, '#acct-code');
    const code = await backend.code('cy@example.com');
    await page.fill('#code-input', code === '000000' ? '111111' : '000000');
    await page.press('#code-input', 'Enter');
    await page.locator('#account-dialog', {hasText: 'That code is wrong or has expired \u2014 check the newest e-mail or send a new code.'}).waitFor();

    await page.fill('#code-input', code);
    await page.press('#code-input', 'Enter');
    await expect.visible(page, '#acct-in');
    // The cycle the code started ends on its own; the panel says so well
    // before the calm 30 s poll (the waits below give up after 5 s).
    await expect.text(page, '#acct-last-sync', 'just now');
    await expect.text(page, '#acct-pending', 'all changes synced');
    assert.match(await page.textContent('#account-who'), /cy@example\.com · synced just now/);
    await page.click('#sign-out');
    await expect.visible(page, '#acct-out');
    await page.keyboard.press('Escape');
    assert.equal((await s.call('wipe_local')).ok, true);
    await s.load();
  });

  test('sign up, enter the code, sync now to pending 0, sign out', async () => {
    const {page} = s;
    await expect.text(page, '#account-who', 'Sign in to sync');
    await page.click('#account-pill');
    await expect.visible(page, '#account-dialog');
    await signUpWithCode(s, backend, 'ann@example.com', 'correct horse 1');

    // A session written while signed in is pending until a cycle sends it.
    await page.keyboard.press('Escape');
    assert.equal((await s.call('add_session', {type: 'Cash', date: '2024-07-01', buy_in: 100, cash_out: 160})).ok, true);
    await page.click('#account-pill');
    await page.click('#sync-now');
    await page.locator('#acct-ok', {hasText: 'Synced:'}).waitFor();
    await expect.text(page, '#acct-pending', 'all changes synced');
    await expect.text(page, '#acct-last-sync', 'just now');
    assert.notEqual(await page.getAttribute('#acct-last-sync', 'title'), '');
    assert.match(await page.textContent('#account-who'), /ann@example\.com · synced just now/);
    assert.equal((await s.call('sync_status')).pending, 0);

    await page.click('#sign-out');
    await expect.visible(page, '#acct-out');
    await expect.text(page, '#account-who', 'Sign in to sync');
    assert.equal((await s.call('auth_status')).signed_in, false);
    await page.keyboard.press('Escape');
  });

  test('another account meets the owner guard and can take the device over', async () => {
    const {page} = s;
    await page.click('#account-pill');
    await signUpWithCode(s, backend, 'bob@example.com', 'battery staple 2');
    await page.click('#sync-now');
    await page.locator('#acct-error', {hasText: 'already linked to a different account'}).waitFor();
    await expect.visible(page, '#owner-guard');
    await expect.text(page, '#reset-device', 'Use this device for bob@example.com');
    assert.match(await page.textContent('#owner-guard'), /erases the sessions stored on this computer/);

    await page.click('#reset-device');
    await expect.visible(page, '#owner-guard', false);
    await page.locator('#acct-ok', {hasText: 'now belongs to bob@example.com'}).waitFor();
    await expect.count(page, '#session-body tr', 0);
    await page.click('#sync-now');
    await page.locator('#acct-ok', {hasText: 'Synced:'}).waitFor();
    await expect.text(page, '#acct-pending', 'all changes synced');
  });

  test('a session the server refuses is named in the panel and the others sync', async () => {
    const {page} = s;
    // Two new sessions of bob's, written while signed out (so no cycle sends
    // them yet); another account then takes one's uuid on the server.
    await page.click('#sign-out');
    await expect.visible(page, '#acct-out');
    for (const buyIn of [5, 6])
      assert.equal((await s.call('add_session', {type: 'Cash', date: '2024-08-01', buy_in: buyIn, cash_out: 1})).ok, true);
    const taken = (await s.call('get_sessions', null)).find((r) => r.buy_in === 5).uuid;
    const ann = await backend.signIn('ann@example.com', 'correct horse 1');
    await backend.push(ann, [{uuid: taken, type: 'Cash', buy_in: 1, cash_out: 1, date: '2024-01-01',
      updated_at: new Date().toISOString(), deleted: false}]);

    await page.click('#tab-sign-in');
    await page.fill('#cred-email', 'bob@example.com');
    await page.fill('#cred-password', 'battery staple 2');
    await page.press('#cred-password', 'Enter');
    await expect.visible(page, '#acct-in');
    await page.click('#sync-now');
    await page.locator('#acct-refused', {hasText: '1 session could not be synced: new row violates row-level security'}).waitFor();
    await expect.text(page, '#acct-pending', '1 change pending');
    const status = await s.call('sync_status');
    assert.equal(status.refused, 1);
    assert.equal(status.pending, 1);
  });

  test('signing up with an address that has an account says so and offers sign-in', async () => {
    const {page} = s;
    await page.click('#sign-out');
    await expect.visible(page, '#acct-out');
    await page.click('#tab-sign-up');
    await page.fill('#cred-email', 'ann@example.com');
    await page.fill('#cred-password', 'anything 3');
    await page.press('#cred-password', 'Enter');
    await page.locator('#acct-error', {hasText: 'This address already has an account. Sign in instead'}).waitFor();
    await expect.visible(page, '#acct-code', false);
    assert.equal(await page.getAttribute('#tab-sign-in', 'aria-pressed'), 'true');
    assert.equal((await s.call('auth_status')).signed_in, false);
  });
});
