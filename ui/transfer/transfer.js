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
async function runImport(kind) {
  toggleImportMenu(false);
  const button = $('import-btn');
  const result = await busy(button, 'Importing…', () => tryWrite(() => api.import_data(kind)));
  if (!result || result.cancelled) return;  // a dismissed dialog says nothing
  if (result.ok) {
    toast(result.imported + ' imported, ' + result.skipped + ' skipped');
    refresh();
  } else {
    toast('Import failed: ' + (result.error || 'unknown error'), 'error');
  }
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
