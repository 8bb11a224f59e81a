// Starts the UI harness (the real page over the real Api, fresh database) and
// a headless Debian Chromium, and gives tests a page plus the harness's test
// endpoints. Every console error and page error is collected so that each
// test can check that none happened.
'use strict';
const {spawn} = require('node:child_process');
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');
const readline = require('node:readline');
const {chromium} = require('playwright-core');

const BUILD_DIR = process.env.VARNIO_BUILD_DIR || path.resolve(__dirname, '../../../build');
const HARNESS = process.env.VARNIO_UI_HARNESS || path.join(BUILD_DIR, 'varnio-ui-harness');
const CHROMIUM = process.env.VARNIO_CHROMIUM || '/usr/bin/chromium';
// Screenshots for review land under the build folder.
const SCREENSHOT_DIR = path.join(BUILD_DIR, 'screenshots');

function startHarness(extraArgs = []) {
  return new Promise((resolve, reject) => {
    // VARNIO_UI_PAGE serves another copy of the page (to try a change).
    const pageArgs = process.env.VARNIO_UI_PAGE ? ['--page', process.env.VARNIO_UI_PAGE] : [];
    const child = spawn(HARNESS, ['--port', '0', ...pageArgs, ...extraArgs], {stdio: ['ignore', 'pipe', 'pipe']});
    let stderr = '';
    child.stderr.on('data', (chunk) => { stderr += chunk; });
    child.on('error', reject);
    child.on('exit', (code) => reject(new Error(`harness exited with ${code} before listening: ${stderr}`)));
    const lines = readline.createInterface({input: child.stdout});
    lines.on('line', (line) => {
      const m = /^listening on (http:\/\/127\.0\.0\.1:\d+)\/\?token=([0-9a-f]+)$/.exec(line.trim());
      if (m) resolve({child, base: m[1], token: m[2], pageUrl: `${m[1]}/?token=${m[2]}`});
    });
  });
}

async function open(options = {}) {
  const harness = await startHarness(options.harnessArgs || []);
  const userDataDir = fs.mkdtempSync(path.join(os.tmpdir(), 'varnio-chromium-'));
  const context = await chromium.launchPersistentContext(userDataDir, {
    executablePath: CHROMIUM,
    headless: true,
    viewport: options.viewport || {width: 1280, height: 820},
    args: ['--no-sandbox', '--disable-gpu', '--disable-quic', '--no-first-run', '--disable-background-networking',
      '--disable-component-update', '--disable-sync'],
  });
  const page = context.pages()[0] || (await context.newPage());
  const problems = [];
  page.on('console', (msg) => { if (msg.type() === 'error') problems.push(`console: ${msg.text()}`); });
  page.on('pageerror', (err) => problems.push(`page error: ${err.message}`));

  async function request(method, route, body) {
    const response = await fetch(harness.base + route, {
      method,
      headers: {'X-Varnio-Token': harness.token, 'Content-Type': 'application/json'},
      body: body === undefined ? undefined : JSON.stringify(body),
    });
    if (response.status !== 200) throw new Error(`${route} answered HTTP ${response.status}`);
    // The envelope of the bridge: {"value": ...} or {"error": message}.
    const answer = await response.json();
    if ('error' in answer) throw new Error(answer.error);
    return answer.value;
  }

  const session = {
    page,
    harness,
    problems,
    // One bridge message, straight to the harness (arranging and checking
    // data): the same message and envelope as the page's window.varnio.
    call: (op, ...args) => request('POST', '/bridge', {op, args}),
    // The next file dialog's answer: null (dismissed), a path or a list.
    queueDialog: (answer) => request('POST', '/test/dialog', answer),
    dialogsShown: () => request('GET', '/test/dialogs'),
    info: () => request('GET', '/test/info'),
    // The program's clock: set it (it then stands still) or move it on, in ms.
    setClock: (ms) => request('POST', '/test/clock', {set_ms: ms}),
    advanceClock: (ms) => request('POST', '/test/clock', {advance_ms: ms}),
    async load() {
      await page.goto(harness.pageUrl);
      await page.locator('#session-body').waitFor({state: 'attached'});
      await page.waitForFunction(() => document.querySelector('#total-profit').textContent !== '—' ||
        !document.querySelector('#list-empty').classList.contains('hidden'));
    },
    async screenshot(name) {
      fs.mkdirSync(SCREENSHOT_DIR, {recursive: true});
      const file = path.join(SCREENSHOT_DIR, name);
      await page.screenshot({path: file, fullPage: false});
      return file;
    },
    async close() {
      await context.close();
      harness.child.removeAllListeners('exit');
      harness.child.kill('SIGTERM');
      fs.rmSync(userDataDir, {recursive: true, force: true});
    },
  };
  return session;
}

module.exports = {open, BUILD_DIR, SCREENSHOT_DIR};
