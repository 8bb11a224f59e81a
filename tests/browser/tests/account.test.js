// The account and sync panel against the fake backend: sign-up with the
// mailed code, sync now, sign-out, and the owner guard with its device reset.
// Pending (skipped, with the reason) until the program has the account and
// sync operations and the harness wires them to a backend.
'use strict';
const {describe, test, before, after, afterEach} = require('node:test');
const assert = require('node:assert/strict');
const {open, missingOperations} = require('../support/harness');
const fakeBackend = require('../support/fake_backend');
const expect = require('../support/expect');

const OPERATIONS = ['auth_status', 'auth_sign_up', 'auth_verify_code', 'auth_sign_in', 'auth_resend_code', 'auth_sign_out',
  'sync_status', 'sync_now', 'reset_device'];

async function pendingReason(s) {
  const missing = await missingOperations(s, OPERATIONS);
  if (missing) return missing;
  const info = await s.info();
  if (!info.backend_wired) return 'pending: the UI harness does not wire its Api to a backend yet';
  return null;
}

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
  let pending = null;
  before(async () => {
    if (!fakeBackend.available()) {
      pending = 'pending: no varnio-fake-backend in the build folder';
      return;
    }
    backend = await fakeBackend.start();
    s = await open({harnessArgs: backend.harnessArgs});
    pending = await pendingReason(s);
    if (!pending) await s.load();
  });
  after(async () => {
    if (s) await s.close();
    if (backend) backend.stop();
  });
  afterEach(() => { if (s) assert.deepEqual(s.problems, [], 'no console errors'); });

  test('sign up, enter the code, sync now to pending 0, sign out', async (t) => {
    if (pending) return t.skip(pending);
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

  test('another account meets the owner guard and can take the device over', async (t) => {
    if (pending) return t.skip(pending);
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
});
