// The harness carries the page's calls with the desktop window's own bridge
// protocol: the same message, the same envelope, the same refusals.
'use strict';
const {describe, test, before, after, afterEach} = require('node:test');
const assert = require('node:assert/strict');
const {open} = require('../support/harness');

describe('bridge protocol through the harness', () => {
  let s;
  before(async () => {
    s = await open();
    await s.load();
  });
  after(async () => { await s.close(); });
  afterEach(() => assert.deepEqual(s.problems, [], 'no console errors'));

  test('a name starting with "_" is refused, from the page and on the wire', async () => {
    const {page} = s;
    // The harness registers "_harness_internal" in the operation table.
    assert.equal(await page.evaluate(() => typeof window.varnio._harness_internal), 'undefined');
    assert.equal(await page.evaluate(() => typeof window.varnio.get_stats), 'function');
    await assert.rejects(s.call('_harness_internal'), {message: 'Unknown operation: _harness_internal'});
    await assert.rejects(s.call('no_such_op'), {message: 'Unknown operation: no_such_op'});
  });

  test('a read resolves with its value and a failing read rejects with its message', async () => {
    const {page} = s;
    const stats = await page.evaluate(() => window.varnio.get_stats(null));
    assert.equal(stats.total_sessions, 0);
    const failure = await page.evaluate(() => window.varnio.get_session('abc').then(() => null, (e) => e.message));
    assert.equal(failure, 'Session id must be a whole number.');
    // Writes answer with their result object.
    const result = await page.evaluate(() => window.varnio.add_session({type: 'Cash', date: '2024-01-02', buy_in: 1, cash_out: 2}));
    assert.equal(result.ok, true);
  });

  test('the page policy lets its own script and the bridge run, and no other script', async () => {
    const {page} = s;
    const policy = await page.evaluate(() =>
      document.querySelector('meta[http-equiv="Content-Security-Policy"]').getAttribute('content'));
    const scriptSrc = /script-src ([^;]*)/.exec(policy)[1].trim().split(/\s+/);
    assert.equal(scriptSrc.length, 2, policy);  // the page's script and the harness's bridge, by hash
    for (const source of scriptSrc) assert.match(source, /^'sha256-[A-Za-z0-9+/]{43}='$/);
    // Markup that a rendering bug might let through runs nothing.
    const ran = await page.evaluate(async () => {
      const holder = document.createElement('div');
      holder.innerHTML = '<svg onload="window.__ranHandler = true"></svg>';
      document.body.appendChild(holder);
      const script = document.createElement('script');
      script.textContent = 'window.__ranScript = true;';
      document.head.appendChild(script);
      await new Promise((resolve) => requestAnimationFrame(() => requestAnimationFrame(resolve)));
      holder.remove();
      script.remove();
      return {handler: window.__ranHandler === true, script: window.__ranScript === true};
    });
    assert.deepEqual(ran, {handler: false, script: false});
    // The refusals are reported on the console; they are the expected outcome here.
    const refusals = s.problems.splice(0);
    assert.ok(refusals.length >= 1 && refusals.every((p) => /Content Security Policy/.test(p)), refusals.join('\n'));
  });
});
