// The Bankroll view's dialogs as a player uses them, for tests that arrange
// wallets and entries through the page.
'use strict';
const expect = require('./expect');

// The balance of the wallet card named `name`.
const cardOf = (name) => `.wallet-card:has(h3[title="${name}"]) .big`;

async function addWallet(page, name, kind) {
  await page.click('#wallet-add');
  await page.fill('#w-name', name);
  await page.selectOption('#w-kind', kind);
  await page.click('#wallet-save');
  await expect.visible(page, '#wallet-dialog', false);
}

async function addEntry(page, fields) {
  await page.click('#entry-add');
  await page.selectOption('#e-kind', fields.kind);
  await page.selectOption('#e-wallet', {label: fields.wallet});
  if (fields.to) await page.selectOption('#e-to-wallet', {label: fields.to});
  await page.fill('#e-date', fields.date);
  await page.fill('#e-amount', fields.amount);
  if (fields.note) await page.fill('#e-note', fields.note);
  await page.click('#entry-save');
  await expect.visible(page, '#entry-dialog', false);
}

module.exports = {cardOf, addWallet, addEntry};
