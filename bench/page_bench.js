// The page at 1,000 / 10,000 / 100,000 sessions in headless Chromium through
// the UI harness: page ready, a filter change, list scrolling, a fling to the
// end of the list, renderer memory and DOM nodes, median of RUNS loads per size.
//
// Run (after `cd tests/browser && npm ci` and building varnio-ui-harness):
//   node bench/page_bench.js [SIZES] [RUNS]     e.g. node bench/page_bench.js 1000,10000,100000 3
// VARNIO_BUILD_DIR points at the build folder (default: build/ of this tree).
'use strict';
const fs = require('node:fs');
const path = require('node:path');
const {open} = require('../tests/browser/support/harness');
const {seedByImport} = require('../tests/browser/support/seed');

const sizes = (process.argv[2] || '1000,10000,100000').split(',').map(Number);
const RUNS = Number(process.argv[3] || 3);
const median = (values) => [...values].sort((a, b) => a - b)[Math.floor((values.length - 1) / 2)];

// Resident memory (kB) of Chromium's renderer processes: the descendants of
// this process (Playwright starts Chromium) whose command line says renderer.
function rendererMemoryKb() {
  const parent = new Map();
  for (const name of fs.readdirSync('/proc')) {
    if (!/^\d+$/.test(name)) continue;
    try {
      const stat = fs.readFileSync(`/proc/${name}/stat`, 'utf8');
      parent.set(Number(name), Number(stat.slice(stat.lastIndexOf(')') + 2).split(' ')[1]));
    } catch { /* gone */ }
  }
  const mine = (pid) => { for (let p = pid; p > 1; p = parent.get(p) || 0) if (p === process.pid) return true; return false; };
  let total = 0;
  for (const pid of parent.keys()) {
    try {
      if (!mine(pid) || !fs.readFileSync(`/proc/${pid}/cmdline`, 'utf8').includes('--type=renderer')) continue;
      total += Number(/VmRSS:\s+(\d+)/.exec(fs.readFileSync(`/proc/${pid}/status`, 'utf8'))[1]);
    } catch { /* gone */ }
  }
  return total;
}

// True once figures, chart and the first rows are shown.
const ready = () => document.querySelector('#total-profit').textContent !== '—' &&
  !!document.querySelector('#chart svg path') && !!document.querySelector('#session-body tr:not(.loading)');

async function measure(s, size) {
  const {page} = s;
  const metrics = await page.context().newCDPSession(page);
  await metrics.send('Performance.enable');
  const started = Date.now();
  await page.goto(s.harness.pageUrl);
  await page.waitForFunction(ready, null, {timeout: 600000, polling: 50});
  const readyMs = Date.now() - started;

  // A filter change: the list caption and the figures both show the Cash games.
  const cash = await s.call('get_figures', {type: 'Cash'});
  const caption = new Intl.NumberFormat('en-US').format(cash.total_sessions) + ' sessions';
  // Timed inside the page, from the click to the first frame that shows the
  // change: what the player waits for, without the test driver's own steps.
  const filterMs = await page.evaluate((c) => new Promise((resolve) => {
    const t0 = performance.now();
    document.querySelector('#type-filter [data-type="Cash"]').click();
    const shown = () => document.querySelector('#list-caption').textContent === c &&
      document.querySelector('#busy').classList.contains('hidden');
    const check = () => (shown() ? resolve(performance.now() - t0) : requestAnimationFrame(check));
    requestAnimationFrame(check);
  }), caption);
  await page.click('#type-filter [data-type="All"]');
  await page.waitForFunction(() => document.querySelector('#type-filter [data-type="All"]').getAttribute('aria-pressed') === 'true' &&
    document.querySelector('#busy').classList.contains('hidden'));

  // Scrolling: 120 frames moving the list 300 px each; the longest frame.
  const frames = await page.evaluate(() => new Promise((resolve) => {
    const list = document.querySelector('#list-viewport');
    const times = [];
    let last = performance.now(), n = 0;
    function step(now) {
      times.push(now - last);
      last = now;
      list.scrollTop += 300;
      if (++n < 120) requestAnimationFrame(step); else resolve(times.slice(1));
    }
    requestAnimationFrame(step);
  }));

  // A fling: from the top, the list moves 1/240 of its height per frame to
  // the end; then the time from the last frame until the last rows are drawn
  // with their records, and the list reads the page sent meanwhile.
  await page.$eval('#list-viewport', (v) => { v.scrollTop = 0; });
  await page.waitForFunction(() => !!document.querySelector('#session-body tr[data-index="0"]:not(.loading)'));
  let reads = 0;
  const counted = (request) => { if ((request.postData() || '').includes('"get_sessions_page"')) reads++; };
  page.on('request', counted);
  const FLING_FRAMES = 240;
  const flingSettleMs = await page.evaluate((frames) => new Promise((resolve) => {
    const v = document.querySelector('#list-viewport');
    const step = v.scrollHeight / frames;
    let n = 0, stopped = 0;
    const lastShown = () => {
      const rows = [...document.querySelectorAll('#session-body tr')];
      const box = v.getBoundingClientRect();
      const inView = rows.filter((r) => { const b = r.getBoundingClientRect(); return b.bottom > box.top && b.top < box.bottom; });
      return inView.length > 0 && inView.every((r) => !r.classList.contains('loading'));
    };
    const wait = () => (lastShown() ? resolve(performance.now() - stopped) : requestAnimationFrame(wait));
    const move = () => {
      v.scrollTop = Math.min(v.scrollHeight, ++n * step);
      if (n < frames) { requestAnimationFrame(move); return; }
      stopped = performance.now();
      requestAnimationFrame(wait);
    };
    requestAnimationFrame(move);
  }), FLING_FRAMES);
  page.off('request', counted);

  const {metrics: list} = await metrics.send('Performance.getMetrics');
  const nodes = list.find((m) => m.name === 'Nodes').value;
  const memoryKb = rendererMemoryKb();
  return {readyMs, filterMs, maxFrameMs: Math.max(...frames), p95FrameMs: [...frames].sort((a, b) => a - b)[Math.floor(frames.length * 0.95)],
    flingSettleMs, flingReads: reads, memoryMb: memoryKb / 1024, nodes, size};
}

(async () => {
  const rows = [];
  for (const size of sizes) {
    const runs = [];
    for (let run = 0; run < RUNS; run++) {
      const s = await open();
      try {
        await seedByImport(s, size);
        runs.push(await measure(s, size));
      } finally {
        await s.close();
      }
    }
    const row = {size};
    for (const key of ['readyMs', 'filterMs', 'maxFrameMs', 'p95FrameMs', 'flingSettleMs', 'flingReads', 'memoryMb', 'nodes']) row[key] = median(runs.map((r) => r[key]));
    rows.push(row);
    console.log(JSON.stringify(row));
  }
  const load = fs.readFileSync('/proc/loadavg', 'utf8').split(' ').slice(0, 3).join(' ');
  console.log(`load average at the end: ${load}`);
  console.log('| sessions | page ready | filter change | longest scroll frame | 95th pct frame | rows after a fling | list reads in the fling (240 frames) | renderer memory | DOM nodes |');
  console.log('|---|---|---|---|---|---|---|---|---|');
  for (const r of rows) {
    console.log(`| ${r.size.toLocaleString('en-US')} | ${(r.readyMs / 1000).toFixed(2)} s | ${(r.filterMs / 1000).toFixed(2)} s | ` +
      `${r.maxFrameMs.toFixed(0)} ms | ${r.p95FrameMs.toFixed(0)} ms | ${r.flingSettleMs.toFixed(0)} ms | ${r.flingReads} | ` +
      `${r.memoryMb.toFixed(0)} MB | ${r.nodes.toLocaleString('en-US')} |`);
  }
})().catch((e) => { console.error(e); process.exit(1); });
