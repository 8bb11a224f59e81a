// ---------- import ----------
const importMenu = $('import-menu');
function toggleImportMenu(open) {
  show(importMenu, open);
  $('import-btn').setAttribute('aria-expanded', String(open));
  if (open) $('import-csv').focus();
}
$('import-btn').addEventListener('click', () => toggleImportMenu(importMenu.classList.contains('hidden')));
importMenu.addEventListener('keydown', (e) => { if (e.key === 'Escape') { toggleImportMenu(false); $('import-btn').focus(); } });
document.addEventListener('click', (e) => { if (!$('import-wrap').contains(e.target)) toggleImportMenu(false); });
// What an import did, as one toast: the rows that went in, those left out as
// unreadable and those already in the log (left out, or imported anyway).
function importSummary(result, choice) {
  let text = grouped.format(result.imported) + ' imported, ' + grouped.format(result.skipped) + ' skipped';
  const known = result.duplicates || 0;
  if (known > 0) {
    text += ' · ' + grouped.format(known) + (known === 1 ? ' was' : ' were') + ' already in your log' +
      (choice === 'import' ? ', imported anyway' : ', left out');
  }
  return text;
}
// "N of these rows are already in your log": the question before an import.
function duplicatesText(count) {
  return grouped.format(count) + ' of these rows ' + (count === 1 ? 'is' : 'are') + ' already in your log.';
}

// Asks what to do with rows already in the log. Answers 'skip' (the
// default), 'import', or null when the player cancels.
const askDuplicates = (() => {
  const dialog = $('dup-dialog');
  let answer = null;
  let settle = null;
  $('dup-form').addEventListener('submit', (e) => {
    e.preventDefault();
    answer = $('dup-import').checked ? 'import' : 'skip';
    closeDialog(dialog);
  });
  dialog.addEventListener('close', () => {
    if (settle) settle(answer);
    settle = null;
  });
  return (count) => new Promise((resolve) => {
    answer = null;
    settle = resolve;
    $('dup-text').textContent = duplicatesText(count) + ' They match a session on every field.';
    $('dup-skip').checked = true;
    openDialog(dialog, $('dup-go'));
  });
})();

function reportImport(result, choice) {
  if (!result || result.cancelled) return;  // a dismissed dialog says nothing
  if (result.ok) {
    toast(importSummary(result, choice));
    refresh();
  } else {
    toast('Import failed: ' + (result.error || 'unknown error'), 'error');
  }
}

// A chosen file in the program's own layout ('csv') or a database ('db'):
// its counts first, the question when some rows are already in the log, then
// the import with the answer.
async function importChosenFile(kind, path) {
  const button = $('import-btn');
  const counts = await busy(button, 'Reading…', () => tryWrite(() => api.preview_import(kind, path)));
  if (!counts.ok) return reportImport(counts);
  const choice = counts.duplicates > 0 ? await askDuplicates(counts.duplicates) : 'skip';
  if (!choice) return;
  const result = await busy(button, 'Importing…', () => tryWrite(() =>
    kind === 'csv' ? api.import_from_csv(path, choice) : api.import_from_db(path, choice)));
  reportImport(result, choice);
}

async function runImport(kind) {
  toggleImportMenu(false);
  const chosen = await busy($('import-btn'), 'Importing…', () => tryWrite(() => api.choose_import_file(kind)));
  if (!chosen || !chosen.ok) return reportImport(chosen);
  await importChosenFile(kind, chosen.path);
}
$('import-csv').addEventListener('click', () => csvMap.start());
$('import-db').addEventListener('click', () => runImport('db'));

// ---------- export: the program writes the sessions in the list as CSV ----------
$('export-btn').addEventListener('click', async () => {
  const button = $('export-btn');
  const result = await busy(button, 'Exporting…', () => tryWrite(() => api.export_sessions_csv(currentFilter(), 'varnio_sessions.csv')));
  if (!result || result.cancelled) return;
  if (result.ok) toast('Exported ' + grouped.format(result.count) + (result.count === 1 ? ' session to ' : ' sessions to ') + result.path);
  else toast('Export failed: ' + (result.error || 'unknown error'), 'error');
});
