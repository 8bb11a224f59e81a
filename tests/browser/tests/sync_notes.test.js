// The account panel says which server sessions this computer did not take
// and why, as text, against a server without the value checks (as an older
// project is) that holds a session another device wrote past them.
'use strict';
const {describe, test, before, after, afterEach} = require('node:test');
const assert = require('node:assert/strict');
const {open} = require('../support/harness');
const fakeBackend = require('../support/fake_backend');
const expect = require('../support/expect');

describe('sync notes', () => {
  let backend = null;
  let s;
  before(async () => {
    backend = await fakeBackend.start(['--without-checks']);
    s = await open({harnessArgs: backend.harnessArgs});
  });
  after(async () => {
    if (s) await s.close();
    if (backend) backend.stop();
  });
  afterEach(() => { if (s) assert.deepEqual(s.problems, [], 'no console errors'); });

  test('a server session that breaks the reading rules is named, as text, and the rest syncs', async () => {
    const email = 'cy@example.com', password = 'correct horse 3';
    assert.equal((await s.call('auth_sign_up', email, password)).ok, true);
    assert.equal((await s.call('auth_verify_code', email, await backend.code(email))).ok, true);
    const token = await backend.signIn(email, password);
    const stamp = new Date().toISOString();
    const uuid = '<img src=x onerror=alert(1)>';
    await backend.push(token, [
      {uuid, type: 'Cash', buy_in: 1, cash_out: 2, date: '2024-01-01', game: 'g'.repeat(500), updated_at: stamp, deleted: false},
      {uuid: 'fine', type: 'Cash', buy_in: 3, cash_out: 4, date: '2024-01-02', game: null, updated_at: stamp, deleted: false},
    ]);

    await s.load();  // the page, signed in
    const {page} = s;
    await page.click('#account-pill');
    await expect.visible(page, '#acct-in');
    await page.click('#sync-now');
    const note = page.locator('#acct-unreadable', {hasText: '1 session from the server was not taken.'});
    await note.waitFor();
    const text = await note.textContent();
    assert.ok(text.includes(uuid), text);
    assert.ok(text.includes('Game must be at most 40 characters.'), text);
    assert.equal(await page.locator('#acct-unreadable img').count(), 0, 'the uuid is shown as text');
    assert.equal(await page.isVisible('#acct-watermark'), false);
    const records = await s.call('get_sessions', null);
    assert.deepEqual(records.map((r) => r.uuid), ['fine']);
    const status = await s.call('sync_status');
    assert.equal(status.unreadable, 1);
    assert.equal(status.unreadable_message, text.slice(text.indexOf('The server')));
  });
});
