// The official Supabase client, @supabase/supabase-js, against the fake
// backend started on 127.0.0.1: every call the program makes, in the form the
// client makes it, must succeed with the shapes the client expects. This
// checks the fake, which the program's own tests rely on, against the real
// services' contract.
'use strict';
const {describe, test, before, after} = require('node:test');
const assert = require('node:assert/strict');
const {createClient} = require('@supabase/supabase-js');
const fakeBackend = require('../browser/support/fake_backend');

const ANON_KEY = 'fake-anon-key';
// The columns and paging of the program's pull.
const PULL_COLUMNS = 'uuid,updated_at,received_at,deleted,type,buy_in,cash_out,location,date,hours,big_blind,field_size,' +
  'game,start_time,expenses,notes';
const PAGE = 500;


// A client as one device holds it: its own session, nothing stored on disk.
function client(url) {
  return createClient(url, ANON_KEY, {
    auth: {persistSession: false, autoRefreshToken: false, detectSessionInUrl: false},
  });
}

function row(uuid, updatedAt, fields = {}) {
  return {type: 'Cash', buy_in: 10, cash_out: 25.5, location: 'Club', date: '2024-03-07', hours: 2, big_blind: null,
    field_size: null, uuid, updated_at: updatedAt, deleted: false, ...fields};
}

function ok(result, what) {
  assert.equal(result.error, null, `${what}: ${result.error && JSON.stringify(result.error)}`);
  return result.data;
}

describe('@supabase/supabase-js against the fake backend', () => {
  let fake;
  before(async () => { fake = await fakeBackend.start(); });
  after(() => { if (fake) fake.stop(); });

  test('sign up, verify the mailed code (type "email" and "signup"), sign in, refresh', async () => {
    for (const type of ['email', 'signup']) {
      const email = `${type}@example.com`;
      const device = client(fake.url);
      const signedUp = ok(await device.auth.signUp({email, password: 'pw-123456'}), 'signUp');
      assert.equal(signedUp.session, null, 'with confirmation on, no session before the code');
      assert.equal(signedUp.user.email, email);
      assert.equal(signedUp.user.identities.length, 1);

      const verified = ok(await device.auth.verifyOtp({email, token: await fake.code(email), type}), 'verifyOtp');
      assert.equal(verified.user.id, signedUp.user.id);
      assert.match(verified.session.access_token, /^[\w-]+\.[\w-]+\.[\w-]+$/, 'the access token is a JWT');
      assert.ok(verified.session.refresh_token);
    }

    const device = client(fake.url);
    const signedIn = ok(await device.auth.signInWithPassword({email: 'email@example.com', password: 'pw-123456'}),
      'signInWithPassword');
    assert.equal(signedIn.user.email, 'email@example.com');
    const claims = JSON.parse(Buffer.from(signedIn.session.access_token.split('.')[1], 'base64url'));
    assert.equal(claims.sub, signedIn.user.id);
    assert.equal(claims.role, 'authenticated');
    assert.ok(claims.exp > Date.now() / 1000);
    assert.equal(signedIn.session.expires_at, claims.exp);

    const refreshed = ok(await device.auth.refreshSession(), 'refreshSession');
    assert.notEqual(refreshed.session.access_token, signedIn.session.access_token);
    assert.notEqual(refreshed.session.refresh_token, signedIn.session.refresh_token);

    const wrong = await device.auth.signInWithPassword({email: 'email@example.com', password: 'wrong'});
    assert.equal(wrong.error.status, 400);
    assert.equal(wrong.error.code, 'invalid_credentials');
  });

  test('a repeated sign-up of a confirmed address answers a user without identities and no session', async () => {
    const again = ok(await client(fake.url).auth.signUp({email: 'email@example.com', password: 'other-pw'}), 'signUp');
    assert.equal(again.session, null);
    assert.deepEqual(again.user.identities, []);
  });

  test('the pull, the push with on_conflict, and the two functions in schema "varnio"', async () => {
    const device = client(fake.url);
    ok(await device.auth.signInWithPassword({email: 'email@example.com', password: 'pw-123456'}), 'signInWithPassword');
    const varnio = device.schema('varnio');
    const t0 = new Date(Date.now() - 60000).toISOString();

    ok(await varnio.from('sessions').upsert([row('r1', t0, {game: 'PLO', notes: 'a, "b"\nc'}), row('r2', t0, {field_size: 120})],
      {onConflict: 'uuid'}), 'upsert');
    // The newer version wins; an older one leaves the stored row.
    const newer = new Date(Date.now() - 30000).toISOString();
    const merged = ok(await varnio.from('sessions')
      .upsert([row('r1', newer, {cash_out: 99}), row('r2', '2020-01-01T00:00:00Z', {cash_out: 1})], {onConflict: 'uuid'})
      .select('uuid,cash_out'), 'upsert returning rows');
    assert.deepEqual(merged, [{uuid: 'r1', cash_out: 99}]);

    const pull = (since, offset) => varnio.from('sessions').select(PULL_COLUMNS)
      .gt('received_at', since).order('received_at', {ascending: true}).order('uuid', {ascending: true})
      .range(offset, offset + PAGE - 1);
    const page = ok(await pull('1970-01-01T00:00:00.000Z', 0), 'select');
    assert.deepEqual(page.map((r) => r.uuid), ['r2', 'r1']);
    assert.deepEqual(Object.keys(page[0]), PULL_COLUMNS.split(','));
    assert.equal(page[0].field_size, 120);
    assert.equal(page[1].cash_out, 99);
    // The newer version came without the details (as an older program sends it): they stay.
    assert.deepEqual([page[1].game, page[1].notes, page[0].game], ['PLO', 'a, "b"\nc', null]);
    assert.match(page[1].received_at, /\+00:00$/);
    assert.deepEqual(ok(await pull('1970-01-01T00:00:00.000Z', 2), 'select past the end'), []);
    // Older program versions pull by updated_at.
    const byUpdated = ok(await varnio.from('sessions').select('uuid').gt('updated_at', t0)
      .order('updated_at', {ascending: true}).order('uuid', {ascending: true}).range(0, PAGE - 1), 'select by updated_at');
    assert.deepEqual(byUpdated.map((r) => r.uuid), ['r1']);

    const refused = await varnio.from('sessions').upsert([row('r3', t0, {field_size: 12.5})], {onConflict: 'uuid'});
    assert.equal(refused.error.code, '22P02');
    assert.equal(refused.status, 400);

    ok(await varnio.rpc('delete_my_data'), 'rpc delete_my_data');
    assert.deepEqual(ok(await pull('1970-01-01T00:00:00.000Z', 0), 'select after deletion'), []);
  });

  test('the push learns which rows were written, the pull pages by key, the checks refuse with 23514', async () => {
    const device = client(fake.url);
    ok(await device.auth.signInWithPassword({email: 'email@example.com', password: 'pw-123456'}), 'signInWithPassword');
    const sessions = device.schema('varnio').from('sessions');
    const t0 = new Date(Date.now() - 60000).toISOString();
    ok(await sessions.upsert([row('k1', t0), row('k2', t0), row('k3', t0)], {onConflict: 'uuid'}), 'upsert');

    // The answer names the rows written; a row the guard skipped is absent:
    // an older stamp, or an equal stamp whose content loses the tie order.
    const written = ok(await sessions.upsert([
      row('k1', '2020-01-01T00:00:00Z', {cash_out: 1}),
      row('k2', t0, {cash_out: 1}),
      row('k3', t0, {cash_out: 99}),
      row('k4', t0),
    ], {onConflict: 'uuid'}).select('uuid'), 'upsert returning uuids');
    assert.deepEqual(written.map((r) => r.uuid).sort(), ['k3', 'k4']);
    const named = ok(await sessions.select('uuid,cash_out').in('uuid', ['k1', 'k2', 'k3', 'nope']).order('uuid'), 'in');
    assert.deepEqual(named, [{uuid: 'k1', cash_out: 25.5}, {uuid: 'k2', cash_out: 25.5}, {uuid: 'k3', cash_out: 99}]);

    // Pages after the last key: rows that share a received_at are neither
    // skipped nor repeated, with a page of one row.
    const seen = [];
    let after = null;
    for (let pages = 0; pages < 10; ++pages) {
      let query = sessions.select('uuid,received_at');
      query = after
        ? query.or(`received_at.gt.${after.received_at},and(received_at.eq.${after.received_at},uuid.gt.${after.uuid})`)
        : query.gt('received_at', '1970-01-01T00:00:00.000Z');
      const page = ok(await query.order('received_at', {ascending: true}).order('uuid', {ascending: true}).limit(1),
        'keyset page');
      if (page.length === 0) break;
      seen.push(page[0].uuid);
      after = page[0];
    }
    assert.deepEqual(seen.slice().sort(), ['k1', 'k2', 'k3', 'k4']);
    assert.equal(new Set(seen).size, seen.length);

    for (const fields of [{location: 'l'.repeat(101)}, {type: 't'.repeat(41)}, {date: '2024-02-30'}, {expenses: -1},
      {start_time: '25:00'}, {buy_in: 'NaN'}, {big_blind: 2, small_blind: 3}, {big_blind: 2, straddle: 1},
      {field_size: 9, finish_position: 10}, {finish_position: 0}, {entries: 0}, {addons: -1}, {bounties: 26},
      {tags: ' tilt'}, {tags: 'a,b'}, {tags: 'x'.repeat(31)}, {tags: Array.from({length: 11}, (_, i) => String(i)).join(', ')}]) {
      const refused = await sessions.upsert([row('k5', t0, fields)], {onConflict: 'uuid'});
      assert.equal(refused.status, 400, JSON.stringify(fields));
      assert.equal(refused.error.code, '23514', JSON.stringify(fields));
      assert.match(refused.error.message, /violates check constraint/);
      // Under row security PostgreSQL names no failing row.
      assert.equal(refused.error.details, null, JSON.stringify(fields));
      assert.equal(refused.error.hint, null, JSON.stringify(fields));
    }
    ok(await sessions.upsert([row('k5', t0, {location: 'l'.repeat(100), type: 't'.repeat(40), date: '2024-3- 7'})],
      {onConflict: 'uuid'}), 'upsert at the limits, in the program\'s date form');
    ok(await sessions.upsert([row('k7', t0, {big_blind: 2, small_blind: 2, straddle: 2, field_size: 9, finish_position: 9,
      entries: 1, addons: 0, bounties: 25.5, tags: Array.from({length: 10}, (_, i) => 'é'.repeat(29) + i).join(', ')})],
    {onConflict: 'uuid'}), 'upsert of the stakes, tournament details and tags at their limits');
    for (const date of ['2024-13-01', '2024-1-32', '0000-01-01', '2024-001-01', '24-01-01']) {
      const refused = await sessions.upsert([row('k6', t0, {date})], {onConflict: 'uuid'});
      assert.equal(refused.error && refused.error.code, '23514', date);
    }
  });

  test('an upsert of a session without its wallet keeps the stored wallet; the wallet\'s check refuses with 23514',
    async () => {
      const device = client(fake.url);
      ok(await device.auth.signInWithPassword({email: 'email@example.com', password: 'pw-123456'}), 'signInWithPassword');
      const sessions = device.schema('varnio').from('sessions');
      const wallet = 'f47ac10b-58cc-4372-a567-0e02b2c3d479';
      const t0 = new Date(Date.now() - 60000).toISOString();
      ok(await sessions.upsert([row('w1', t0, {wallet}), row('w2', t0, {wallet})], {onConflict: 'uuid'}),
        'upsert in a wallet');

      // As an older program pushes: its rows have no wallet member at all.
      const newer = new Date(Date.now() - 30000).toISOString();
      const written = ok(await sessions.upsert([row('w1', newer, {cash_out: 77})], {onConflict: 'uuid'}).select('uuid'),
        'upsert without the wallet');
      assert.deepEqual(written, [{uuid: 'w1'}]);
      // The current program takes a session out of its wallet with null.
      ok(await sessions.upsert([row('w2', newer, {wallet: null})], {onConflict: 'uuid'}), 'upsert with no wallet');
      assert.deepEqual(ok(await sessions.select('uuid,cash_out,wallet').in('uuid', ['w1', 'w2']).order('uuid'), 'select'),
        [{uuid: 'w1', cash_out: 77, wallet}, {uuid: 'w2', cash_out: 25.5, wallet: null}]);

      for (const refusedWallet of ['', 'w'.repeat(65), 'é'.repeat(65)]) {
        const refused = await sessions.upsert([row('w3', t0, {wallet: refusedWallet})], {onConflict: 'uuid'});
        assert.equal(refused.status, 400, refusedWallet);
        assert.equal(refused.error.code, '23514', refusedWallet);
        assert.match(refused.error.message, /violates check constraint "sessions_wallet_1_to_64_characters"/);
      }
      ok(await sessions.upsert([row('w3', t0, {wallet: 'é'.repeat(64)})], {onConflict: 'uuid'}),
        'upsert of a wallet of 64 characters');
    });

  test('sign out local ends this session only; global ends every one', async () => {
    const email = 'email@example.com', password = 'pw-123456';
    const first = client(fake.url), second = client(fake.url);
    ok(await first.auth.signInWithPassword({email, password}), 'sign in first');
    const secondSession = ok(await second.auth.signInWithPassword({email, password}), 'sign in second').session;

    const firstSession = (await first.auth.getSession()).data.session;
    assert.equal((await first.auth.signOut({scope: 'local'})).error, null);
    const afterLocal = await client(fake.url).auth.refreshSession({refresh_token: firstSession.refresh_token});
    assert.ok(afterLocal.error, 'the signed-out session can no longer refresh');
    const stillIn = ok(await second.auth.refreshSession(), 'the other session refreshes');
    assert.notEqual(stillIn.session.refresh_token, secondSession.refresh_token);

    const third = client(fake.url);
    ok(await third.auth.signInWithPassword({email, password}), 'sign in third');
    assert.equal((await third.auth.signOut({scope: 'global'})).error, null);
    const afterGlobal = await second.auth.refreshSession();
    assert.ok(afterGlobal.error, 'a global sign-out ends the other sessions too');
  });

  test('a replaced refresh token works again only while its replacement is unused', async () => {
    const device = client(fake.url);
    const first = ok(await device.auth.signInWithPassword({email: 'email@example.com', password: 'pw-123456'}),
      'signInWithPassword').session;
    const second = ok(await client(fake.url).auth.refreshSession({refresh_token: first.refresh_token}), 'refresh').session;
    // The answer was lost: the replaced token gets the same replacement again.
    const again = ok(await client(fake.url).auth.refreshSession({refresh_token: first.refresh_token}),
      'refresh with the replaced token').session;
    assert.equal(again.refresh_token, second.refresh_token);
    ok(await client(fake.url).auth.refreshSession({refresh_token: second.refresh_token}), 'refresh with the replacement');
    const reused = await client(fake.url).auth.refreshSession({refresh_token: first.refresh_token});
    assert.equal(reused.error && reused.error.code, 'refresh_token_already_used');
  });

  test('delete_my_account erases the account', async () => {
    const device = client(fake.url);
    const email = 'signup@example.com', password = 'pw-123456';
    ok(await device.auth.signInWithPassword({email, password}), 'signInWithPassword');
    ok(await device.schema('varnio').from('sessions').upsert([row('gone', new Date().toISOString())], {onConflict: 'uuid'}),
      'upsert');
    ok(await device.schema('varnio').rpc('delete_my_account'), 'rpc delete_my_account');
    const again = await client(fake.url).auth.signInWithPassword({email, password});
    assert.equal(again.error.status, 400);
  });
});
