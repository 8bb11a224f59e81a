// The session record's pinned layout for the browser tests, read from the
// one place it is written out: tests/support/record_layout.hpp (the C++
// tests' SESSION_TABLE and EXPORT_ORDER). Reading it here keeps a second copy
// of the lists out of these tests.
'use strict';
const fs = require('node:fs');
const path = require('node:path');

const source = fs.readFileSync(path.resolve(__dirname, '../../support/record_layout.hpp'), 'utf8');

// The text of the list that follows `declaration`, up to its closing "};".
function listText(declaration) {
  const from = source.indexOf(declaration);
  if (from < 0) throw new Error(`record_layout.hpp has no ${declaration}`);
  return source.slice(from, source.indexOf('};', from));
}

// The record's fields in table order, which is also their sync order.
const syncFields = [...listText('SESSION_TABLE[] =').matchAll(/\{"(\w+)", "[^"]*", (true|false)\}/g)]
  .filter((row) => row[2] === 'true').map((row) => row[1]);
// The columns of the CSV export, in the order of its header.
const exportOrder = [...listText('EXPORT_ORDER[] =').matchAll(/"(\w+)"/g)].map((name) => name[1]);
if (syncFields.length === 0 || exportOrder.length === 0) throw new Error('record_layout.hpp lists no fields');

// The cells of an export line from the column `from` to the last, joined by
// commas: each the text `cells` gives it, empty where it gives none.
function exportCells(cells, from = exportOrder[0]) {
  const start = exportOrder.indexOf(from);
  const columns = start < 0 ? [] : exportOrder.slice(start);
  if (!columns.length || Object.keys(cells).some((name) => !columns.includes(name))) {
    throw new Error('a cell outside the export\'s columns');
  }
  return columns.map((name) => cells[name] ?? '').join(',');
}

module.exports = {syncFields, exportOrder, exportCells};
