// Starts the stand-alone fake backend (build/varnio-fake-backend) on a free
// loopback port and collects the confirmation codes it "mails".
'use strict';
const {spawn} = require('node:child_process');
const path = require('node:path');
const readline = require('node:readline');
// Node built-ins only, so tests outside the browser suite (the client
// conformance test) start the fake through here too.
const BUILD_DIR = process.env.VARNIO_BUILD_DIR || path.resolve(__dirname, '../../../build');

const BINARY = path.join(BUILD_DIR, 'varnio-fake-backend');
// The fake backend's fixed project reference and anon key.
const PROJECT = 'fakeproject';
const ANON_KEY = 'fake-anon-key';


// POST `body` as JSON; the parsed answer, or an error naming the status.
async function send(url, path, token, body, headers = {}) {
  const response = await fetch(url + path, {
    method: 'POST',
    headers: {'Content-Type': 'application/json', apikey: ANON_KEY,
      ...(token ? {Authorization: 'Bearer ' + token} : {}), ...headers},
    body: JSON.stringify(body),
  });
  const text = await response.text();
  if (!response.ok) throw new Error(`${path}: ${response.status} ${text}`);
  return text ? JSON.parse(text) : null;
}

// `extraArgs`: more of the fake's options, e.g. ['--without-checks'].
function start(extraArgs = []) {
  return new Promise((resolve, reject) => {
    const child = spawn(BINARY, ['--port', '0', ...extraArgs], {stdio: ['ignore', 'pipe', 'pipe']});
    const codes = new Map();
    const waiting = new Map();
    child.on('error', reject);
    child.on('exit', (code) => reject(new Error(`fake backend exited with ${code}`)));
    readline.createInterface({input: child.stdout}).on('line', (line) => {
      const listening = /^listening (\S+)$/.exec(line.trim());
      if (listening) {
        resolve({
          url: listening[1],
          harnessArgs: ['--backend-url', listening[1], '--anon-key', ANON_KEY, '--project', PROJECT],
          // The latest code mailed to `email`, waiting for it when none came yet.
          code(email) {
            if (codes.has(email)) return Promise.resolve(codes.get(email));
            return new Promise((done) => waiting.set(email, done));
          },
          forget(email) { codes.delete(email); },
          // What another device of `email` would do: sign in, then push rows.
          async signIn(email, password) {
            const answer = await send(listening[1], '/auth/v1/token?grant_type=password', null, {email, password});
            return answer.access_token;
          },
          async push(token, rows) {
            await send(listening[1], '/rest/v1/sessions?on_conflict=uuid', token, rows,
              {'Content-Profile': 'varnio', 'Prefer': 'resolution=merge-duplicates,return=minimal'});
          },
          stop() { child.removeAllListeners('exit'); child.kill('SIGTERM'); },
        });
      }
      const mailed = /^code (\S+) (\S+)$/.exec(line.trim());
      if (mailed) {
        codes.set(mailed[1], mailed[2]);
        const done = waiting.get(mailed[1]);
        if (done) { waiting.delete(mailed[1]); done(mailed[2]); }
      }
    });
  });
}

module.exports = {start};
