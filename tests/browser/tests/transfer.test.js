// Import and export through the harness's scripted file dialogs: the page
// shows each outcome, and its CSV export reads back through the import.
'use strict';
const {describe, test, before, after, afterEach} = require('node:test');
const assert = require('node:assert/strict');
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');
const {open} = require('../support/harness');
const expect = require('../support/expect');

const {exportOrder, exportCells} = require('../support/record_layout');
// A record's fields as the export carries them (when and how it was logged
// are the log's own, and an imported record is logged anew).
const fieldsOf = (r) => Object.fromEntries(exportOrder.map((f) => [f, r[f]]));
const byKey = (a, b) => JSON.stringify(a).localeCompare(JSON.stringify(b));

describe('import and export', () => {
  let s;
  let folder;
  before(async () => {
    s = await open();
    folder = fs.mkdtempSync(path.join(os.tmpdir(), 'varnio-transfer-'));
    await s.load();
  });
  after(async () => {
    await s.close();
    fs.rmSync(folder, {recursive: true, force: true});
  });
  afterEach(() => assert.deepEqual(s.problems, [], 'no console errors'));

  test('a CSV file imports with a busy state and its outcome; a dismissed dialog says nothing', async () => {
    const {page} = s;
    const file = path.join(folder, 'club.csv');
    fs.writeFileSync(file, [
      'Date,Type,Buy-in,Cash out,Location,Hours,Big blind,Field size',
      '2024-04-01,Cash,200,450,Club 7,3,2,',
      '2024-04-02,Tournament,55,0,Club 7,5,,90',
      '2024-04-03,Cash,abc,100,Club 7,2,2,',
    ].join('\n'));

    await s.queueDialog(file);
    await page.click('#import-btn');
    await page.click('#import-csv');
    await page.locator('.toast', {hasText: '2 imported, 1 skipped'}).waitFor();
    await expect.count(page, '#session-body tr', 2);
    await expect.text(page, '#total-profit', '+195');
    const shown = await s.dialogsShown();
    assert.deepEqual(shown.at(-1), {kind: 'open', filters: ['CSV file (*.csv)', 'All files (*.*)']});

    // Dismissed: no message, nothing changes.
    await page.$$eval('.toast', (toasts) => toasts.forEach((t) => t.remove()));
    await s.queueDialog(null);
    await page.click('#import-btn');
    await page.click('#import-csv');
    // The button comes back once the call has answered; the page words the
    // answer in the same step, so any message would be there by then.
    await page.waitForFunction(() => !document.querySelector('#import-btn').disabled);
    assert.equal((await s.dialogsShown()).length, shown.length + 1);
    assert.equal(await page.$$eval('.toast', (n) => n.length), 0);
    await expect.count(page, '#session-body tr', 2);
  });

  test('export writes CSV that the import reads back, field for field', async () => {
    const {page} = s;
    // Text that needs quoting, a fractional number, missing optional fields,
    // a session in a wallet (written by its name, found again by it).
    const stars = (await s.call('add_wallet', {name: 'Stars', kind: 'online'})).wallet.uuid;
    for (const fields of [
      {type: 'Cash', date: '2024-5-7', location: 'Casino "Royal", Hall A', buy_in: 100.25, cash_out: 80.5, hours: 1.5, big_blind: 0.5},
      {type: 'Cash', date: '2024-05-08', location: 'Line\nbreak', buy_in: 10, cash_out: 30,
        game: 'PLO', start_time: '7:05', expenses: '4.5', notes: 'Comma, "quote"\r\nand a line break'},
      {type: 'Tournament', date: '2024-05-09', location: '"quoted"', buy_in: 1e3, cash_out: 0, field_size: 250},
      {type: 'Cash', date: '2024-05-10', buy_in: 0.1, cash_out: 0.3, small_blind: 0.05, big_blind: 0.1, straddle: 0.2, tags: 'micro, tilt',
        wallet: stars},
      {type: 'Tournament', date: '2024-05-11', buy_in: 22, cash_out: 80, field_size: 90, finish_position: 7, entries: 2, addons: 1,
        bounties: 15.5, tags: 'final table'},
    ]) assert.equal((await s.call('add_session', fields)).ok, true);
    await page.click('#type-filter [data-type="Cash"]');
    await page.click('#type-filter [data-type="All"]');
    await expect.count(page, '#session-body tr', 7);
    const before = (await s.call('get_sessions', null)).map(fieldsOf);

    const target = path.join(folder, 'backup');  // the program adds .csv
    await s.queueDialog(target);
    await page.click('#export-btn');
    await page.locator('.toast', {hasText: `Exported 7 sessions to ${target}.csv`}).waitFor();
    assert.deepEqual((await s.dialogsShown()).at(-1), {kind: 'save', name: 'varnio_sessions.csv', filters: ['CSV file (*.csv)', 'All files (*.*)']});
    const bytes = fs.readFileSync(`${target}.csv`);
    assert.deepEqual([...bytes.subarray(0, 3)], [0xef, 0xbb, 0xbf]);
    const text = bytes.subarray(3).toString('utf8');
    assert.equal(text.split('\r\n')[0], exportOrder.join(','));
    assert.match(text, /"Casino ""Royal"", Hall A"/);
    assert.match(text, /,100\.25,80\.5,/);
    assert.ok(text.includes(`,${exportCells({tags: '"micro, tilt"', wallet: 'Stars'}, 'tags')}\r\n`), 'the wallet by its name');

    // Read back into the same log: every row is already there, and imported anyway.
    await s.queueDialog([`${target}.csv`]);
    await page.click('#import-btn');
    await page.click('#import-csv');
    await expect.text(page, '#dup-text', '7 of these rows are already in your log. They match a session on every field.');
    await page.check('#dup-import');
    await page.click('#dup-go');
    await page.locator('.toast', {hasText: '7 imported, 0 skipped · 7 were already in your log, imported anyway'}).waitFor();
    await expect.count(page, '#session-body tr', 14);
    const after = (await s.call('get_sessions', null)).map(fieldsOf);
    assert.deepEqual(after.sort(byKey), [...before, ...before].sort(byKey));
  });

  test('a file imported again asks about the rows already in the log and leaves them out by default', async () => {
    const {page} = s;
    await s.call('wipe_local');
    await page.reload();
    await s.load();
    const file = path.join(folder, 'twice.csv');
    fs.writeFileSync(file, 'date,type,buy_in,cash_out,location\n2024-06-01,Cash,100,250,Wynn\n2024-06-02,Cash,100,40,Wynn\n');
    const db = path.join(folder, 'other.db');
    const importOnce = async (entry) => {
      await s.queueDialog(entry === '#import-db' ? db : file);
      await page.click('#import-btn');
      await page.click(entry);
    };
    await importOnce('#import-csv');
    await page.locator('.toast', {hasText: '2 imported, 0 skipped'}).waitFor();
    assert.equal(await page.locator('#dup-dialog').isVisible(), false, 'no question when nothing is known');
    await expect.count(page, '#session-body tr', 2);

    // Again: the question, with skipping chosen; Enter takes it.
    await page.$$eval('.toast', (toasts) => toasts.forEach((t) => t.remove()));
    await importOnce('#import-csv');
    await expect.text(page, '#dup-text', '2 of these rows are already in your log. They match a session on every field.');
    assert.equal(await page.isChecked('#dup-skip'), true);
    await s.screenshot('import-rows-already-in-the-log.png');
    await page.keyboard.press('Enter');
    await page.locator('.toast', {hasText: '0 imported, 0 skipped · 2 were already in your log, left out'}).waitFor();
    await expect.count(page, '#session-body tr', 2);

    // Cancelled: nothing is imported and nothing is said.
    await page.$$eval('.toast', (toasts) => toasts.forEach((t) => t.remove()));
    await importOnce('#import-csv');
    await page.locator('#dup-dialog').waitFor();
    await page.keyboard.press('Escape');
    await page.waitForFunction(() => !document.querySelector('#import-btn').disabled);
    assert.equal(await page.$$eval('.toast', (n) => n.length), 0);
    await expect.count(page, '#session-body tr', 2);

    // A database holding one of the two sessions and a new one: the question counts one.
    const other = require('node:child_process').execFileSync;
    other(path.join(process.env.VARNIO_BUILD_DIR, 'varnio-call'), ['add_session', JSON.stringify(
      {type: 'Cash', date: '2024-06-01', buy_in: 100, cash_out: 250, location: 'Wynn'})], {env: {...process.env, VARNIO_DB: db}});
    other(path.join(process.env.VARNIO_BUILD_DIR, 'varnio-call'), ['add_session', JSON.stringify(
      {type: 'Cash', date: '2024-06-03', buy_in: 50, cash_out: 75})], {env: {...process.env, VARNIO_DB: db}});
    await importOnce('#import-db');
    await expect.text(page, '#dup-text', '1 of these rows is already in your log. They match a session on every field.');
    await page.click('#dup-go');
    await page.locator('.toast', {hasText: '1 imported, 0 skipped · 1 was already in your log, left out'}).waitFor();
    await expect.count(page, '#session-body tr', 3);
  });

  test('a failed import says why', async () => {
    const {page} = s;
    const file = path.join(folder, 'notes.txt');
    fs.writeFileSync(file, 'this is not a database');
    await s.queueDialog(file);
    await page.click('#import-btn');
    await page.click('#import-db');
    await page.locator('.toast.error', {hasText: "That file isn't a valid SQLite database."}).waitFor();
  });
});
