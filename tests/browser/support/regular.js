// The log of a regular player, for looking at every view at a real size and
// for tests of what a full log does to the layout: about 3,000 sessions over
// four years (2023 to 2026, with two months off in spring 2025), cash games
// at three stakes with their games, tournaments with their finish, expenses
// with cents, seven places, five wallets and about 120 ledger entries.
// Pseudo-random, the same on every run.
//
// From a test: `await seedRegular(session)` (through the harness's bridge).
// From a shell: `node tests/browser/support/regular.js BUILD_DIR DB_FILE`
// fills DB_FILE through BUILD_DIR/varnio-call (the window screenshots).
'use strict';
const {execFileSync} = require('node:child_process');
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');

const PLACES = ['Borgata', 'Bellagio', 'Aria', 'Commerce Casino', 'PokerStars', 'Home game', 'Thursday club'];
const STAKES = [[1, 2, 'NLH'], [1, 2, 'NLH'], [2, 5, 'NLH'], [1, 2, 'PLO'], [2, 5, 'PLO']];
const WALLETS = [
  {name: 'Cash box', kind: 'cash'}, {name: 'PokerStars', kind: 'online', currency: 'USD'}, {name: 'GGPoker', kind: 'online'},
  {name: 'Borgata cage', kind: 'other'}, {name: 'Bank', kind: 'other'},
];
const COLUMNS = ['date', 'type', 'buy_in', 'cash_out', 'location', 'hours', 'big_blind', 'field_size', 'game', 'start_time',
  'expenses', 'small_blind', 'finish_position'];

function generator(seed) {
  let state = seed;
  return () => { state = (state * 1103515245 + 12345) % 2147483648; return state / 2147483648; };
}
const iso = (ms) => new Date(ms).toISOString().slice(0, 10);
const cents = (v) => Math.round(v * 100) / 100;

function regularSessions(count = 3000) {
  const random = generator(20230101);
  const wobble = () => (random() + random() + random() + random() - 2) * 1.7;
  const first = Date.UTC(2023, 0, 1), last = Date.UTC(2026, 11, 31);
  const off = [Date.UTC(2025, 2, 1), Date.UTC(2025, 4, 1)];  // March and April 2025: no play
  const days = [];
  for (let day = first; day <= last; day += 86400000) if (day < off[0] || day >= off[1]) days.push(day);
  const sessions = [];
  for (let i = 0; i < count; i++) {
    const date = iso(days[Math.floor((i * days.length) / count)]);
    const location = PLACES[Math.floor(random() * PLACES.length)];
    const start = String(12 + Math.floor(random() * 10)).padStart(2, '0') + ':' + (random() < 0.5 ? '00' : '30');
    const hours = Math.round((2 + random() * 6) * 2) / 2;
    // Tips and parking, in cents, on about every third night out.
    const expenses = location !== 'PokerStars' && random() < 0.35 ? cents(5 + random() * 30) : '';
    if (random() < 0.22) {
      const buyIn = [55, 109, 215][Math.floor(random() * 3)];
      const field = 40 + Math.floor(random() * 300);
      const roll = random();
      const finish = roll < 0.8 ? Math.floor(field * (0.2 + random() * 0.8)) + 1 : 1 + Math.floor(random() * field * 0.15);
      const cashOut = roll < 0.8 ? 0 : roll < 0.96 ? Math.round(buyIn * (1.5 + random() * 3)) : Math.round(buyIn * (8 + random() * 20));
      sessions.push({date, type: 'Tournament', buy_in: buyIn, cash_out: cashOut, location, hours, field_size: field, game: 'NLH',
        start_time: start, expenses, finish_position: Math.min(field, finish)});
    } else {
      const [small, big, game] = STAKES[Math.floor(random() * STAKES.length)];
      const profit = cents(big * (5 * hours + 28 * Math.sqrt(hours) * wobble()) + (location === 'PokerStars' ? random() : 0));
      const buyIn = profit < 0 ? Math.max(1, Math.ceil(-profit / (big * 100))) * big * 100 : big * 100;
      sessions.push({date, type: 'Cash', buy_in: buyIn, cash_out: cents(buyIn + profit), location, hours, big_blind: big, game,
        start_time: start, expenses, small_blind: small});
    }
  }
  return sessions;
}

// About 120 entries over the four years: deposits and withdrawals, transfers
// between the wallets, bonuses, a few adjustments. `ids` are the wallets' uuids.
function regularEntries(ids) {
  const random = generator(777);
  const entries = [];
  for (let i = 0; i < 120; i++) {
    const date = iso(Date.UTC(2023, 0, 2) + Math.floor((i * 1455) / 120) * 86400000);
    const wallet = ids[i % ids.length], other = ids[(i + 2) % ids.length];
    const roll = random();
    const amount = cents(200 + random() * 2400);
    if (i < 5) entries.push({kind: 'deposit', date, wallet: ids[i], amount: 5000 + i * 1000, note: 'Opening balance'});
    else if (roll < 0.35) entries.push({kind: 'deposit', date, wallet, amount});
    else if (roll < 0.6) entries.push({kind: 'withdrawal', date, wallet, amount: cents(amount / 2), note: 'Rent'});
    else if (roll < 0.85) entries.push({kind: 'transfer', date, wallet, to_wallet: other, amount: cents(amount / 3)});
    else if (roll < 0.95) entries.push({kind: 'bonus', date, wallet, amount: cents(amount / 10), note: 'Rakeback'});
    else entries.push({kind: 'adjustment', date, wallet, amount: -cents(amount / 20), note: 'Counted the box'});
  }
  return entries;
}

function csvText(sessions) {
  const lines = [COLUMNS.join(',')];
  for (const s of sessions) lines.push(COLUMNS.map((c) => (s[c] === undefined ? '' : String(s[c]))).join(','));
  return lines.join('\n') + '\n';
}

// Fills a log through `call(op, ...args)`, which answers as the bridge does.
async function fill(call, count) {
  const folder = fs.mkdtempSync(path.join(os.tmpdir(), 'varnio-regular-'));
  const file = path.join(folder, 'regular.csv');
  const sessions = regularSessions(count);
  try {
    fs.writeFileSync(file, csvText(sessions));
    const result = await call('import_from_csv', file);
    if (!result.ok || result.imported !== sessions.length) throw new Error('seeding failed: ' + JSON.stringify(result));
  } finally {
    fs.rmSync(folder, {recursive: true, force: true});
  }
  const ids = [];
  for (const w of WALLETS) {
    const made = await call('add_wallet', w);
    if (!made.ok) throw new Error(made.error);
    ids.push(made.wallet.uuid);
  }
  await call('set_default_wallet', ids[0]);
  for (const entry of regularEntries(ids)) {
    const made = await call('add_ledger_entry', entry);
    if (!made.ok) throw new Error(made.error + ' ' + JSON.stringify(entry));
  }
  return {sessions, wallets: ids};
}

const seedRegular = (session, count = 3000) => fill(session.call, count);

if (require.main === module) {
  const [build, db] = process.argv.slice(2);
  if (!build || !db) { console.error('usage: regular.js BUILD_DIR DB_FILE'); process.exit(2); }
  const call = async (op, ...args) => JSON.parse(execFileSync(path.join(build, 'varnio-call'), [op, ...args.map((a) => JSON.stringify(a))],
    {env: Object.assign({}, process.env, {VARNIO_DB: db}), encoding: 'utf8'}));
  fill(call, 3000).catch((e) => { console.error(e.message); process.exit(1); });
}

module.exports = {seedRegular, regularSessions, PLACES};
