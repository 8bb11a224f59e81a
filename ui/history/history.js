// ---------- record history ----------
// The program keeps every earlier version of each record (get_record_history,
// get_recently_deleted, restore_version). Here: Undo in the toast after a
// delete, Ctrl+Z for the last delete or edit made in this window, the
// "Recently deleted" list of the Sessions and Bankroll views, a record's
// history with a Restore for each version, and the sync's lost edits in the
// account dialog. A restore is a new edit: it syncs and wins on every device.
const recordHistory = (() => {
  const PAGE = 50;
  const NOUNS = {sessions: 'Session', wallets: 'Wallet', ledger_entries: 'Entry'};
  // The reason codes whose version the change of this window replaced.
  const UNDONE_BY = {edited: 'Edit undone', deleted: 'restored'};
  let lastChange = null;  // {table, uuid, reason}: the last delete or edit made in this window
  let listed = null;      // the tables the open "Recently deleted" list shows
  let offset = 0;

  const nounOf = (table) => NOUNS[table] || 'Record';
  // A version's fields in one line, as each table's list shows its records.
  function summary(table, f) {
    if (table === 'sessions') {
      return [shortDate(f.date), f.type, f.location, signed(profitOf(f)), f.wallet ? walletChoice.nameOf(f.wallet) : '']
        .filter(Boolean).join(' · ');
    }
    if (table === 'ledger_entries') {
      return [shortDate(f.date), f.kind, plain(f.amount), walletChoice.nameOf(f.wallet), f.note].filter(Boolean).join(' · ');
    }
    return [f.name, f.kind, f.currency, f.archived ? 'archived' : ''].filter(Boolean).join(' · ');
  }
  // One value of a change as the player reads it.
  function valueText(field, v) {
    if (v === null || v === undefined || v === '') return '—';
    if (field === 'deleted' || field === 'archived') return v ? 'yes' : 'no';
    if (field === 'wallet' || field === 'to_wallet') return walletChoice.nameOf(v);
    return isNum(v) ? grouped.format(v) : String(v);
  }
  const when = (iso) => stampText(iso, true);

  // Every view reads again: a restore may bring back a session, a wallet or an entry.
  function reread() {
    refresh();
    if (views.current === 'bankroll') bankroll.load();
  }
  async function restore(version, done) {
    const result = await tryWrite(() => api.restore_version(version));
    if (!result || !result.ok) {
      toast(failureText(result, 'The version could not be restored.'), 'error');
      return null;
    }
    toast(done || nounOf(result.table) + ' restored');
    reread();
    return result;
  }

  // Undoes `change` when its record's newest version is still the one it replaced.
  async function undo(change) {
    let newest = null;
    try {
      newest = (await api.get_record_history(change.table, change.uuid, 1)).versions[0];
    } catch (e) {
      return toast('Could not undo: ' + errorText(e), 'error');
    }
    if (!newest || newest.reason !== change.reason) return toast('Nothing to undo: the record changed since.', 'error');
    const done = change.reason === 'deleted' ? nounOf(change.table) + ' restored' : UNDONE_BY.edited;
    if (await restore(newest.version, done) && lastChange === change) lastChange = null;
  }

  // A delete made in this window: the toast offers Undo, and Ctrl+Z does the same.
  function deleted(table, uuid, text) {
    const change = {table, uuid, reason: 'deleted'};
    lastChange = change;
    const button = el('button', {cls: 'btn small', text: 'Undo', attrs: {type: 'button'}});
    const node = el('div', {cls: 'toast with-action', attrs: {role: 'status'}}, [el('span', {text}), button]);
    button.addEventListener('click', () => { node.remove(); undo(change); });
    $('toasts').append(node);
    setTimeout(() => node.remove(), 10000);
  }
  // An edit made in this window: Ctrl+Z undoes it.
  function edited(table, uuid) { lastChange = {table, uuid, reason: 'edited'}; }

  // Ctrl+Z outside a text field (whose own undo it is) and outside dialogs.
  document.addEventListener('keydown', (e) => {
    if (e.defaultPrevented || !(e.ctrlKey || e.metaKey) || e.shiftKey || e.altKey || e.key.toLowerCase() !== 'z') return;
    if (document.querySelector('dialog[open]')) return;
    const typing = /^(INPUT|SELECT|TEXTAREA)$/.test(document.activeElement && document.activeElement.tagName);
    if (typing || !lastChange) return;
    e.preventDefault();
    undo(lastChange);
  });

  // ----- a record's history -----
  function versionItem(table, v) {
    const changes = el('ul', {cls: 'changes'}, v.changes.map((c) =>
      el('li', {text: c.label + ': ' + valueText(c.field, c.before) + ' → ' + valueText(c.field, c.after)})));
    const head = [v.reason_text + ' · ' + when(v.replaced_at)];
    const button = el('button', {cls: 'btn small restore', text: 'Restore', attrs: {type: 'button', 'data-version': String(v.version)}});
    button.addEventListener('click', async () => {
      if (await busy(button, 'Restoring…', () => restore(v.version))) {
        for (const dialog of document.querySelectorAll('dialog[open]')) closeDialog(dialog);
      }
    });
    return el('li', {attrs: {'data-version': String(v.version)}}, [
      el('div', {cls: 'what', text: (v.deleted ? '(deleted) ' : '') + summary(table, v.fields)}),
      button,
      el('div', {cls: 'when'}, [
        ...(v.lost_edit ? [el('span', {cls: 'lost', text: 'Your edit, lost to another device\'s · '})] : []),
        head[0]]),
      changes,
    ]);
  }
  async function open(table, uuid) {
    let h;
    try {
      h = await api.get_record_history(table, uuid, 100);
    } catch (e) {
      return toast('Could not read the history: ' + errorText(e), 'error');
    }
    $('history-title').textContent = nounOf(table) + ' history';
    $('history-current').textContent = h.current
      ? 'Now: ' + (h.current.deleted ? '(deleted) ' : '') + summary(table, h.current.fields)
      : 'This record is no longer in the log.';
    $('history-list').replaceChildren(...h.versions.map((v) => versionItem(table, v)));
    show($('history-empty'), h.versions.length === 0);
    show($('history-error'), false);
    openDialog($('history-dialog'), $('history-dialog').querySelector('[data-close]'));
  }

  // ----- recently deleted -----
  function deletedItem(r) {
    const button = el('button', {cls: 'btn small restore', text: 'Restore', attrs: {type: 'button'}});
    const item = el('li', {attrs: {'data-version': String(r.version)}}, [
      el('div', {cls: 'what', text: nounOf(r.table) + ': ' + summary(r.table, r.fields)}),
      button,
      el('div', {cls: 'when', text: (r.reason === 'deleted' ? 'Deleted here' : 'Deleted on another device') + ' · ' + when(r.deleted_at)}),
    ]);
    button.addEventListener('click', async () => {
      if (await busy(button, 'Restoring…', () => restore(r.version))) item.remove();
    });
    return item;
  }
  async function readDeleted(more) {
    let page;
    try {
      page = await api.get_recently_deleted(listed, offset, PAGE);
    } catch (e) {
      $('deleted-error').textContent = 'Could not read the deleted records: ' + errorText(e);
      show($('deleted-error'), true);
      return;
    }
    const items = page.records.map(deletedItem);
    if (more) $('deleted-list').append(...items); else $('deleted-list').replaceChildren(...items);
    offset += page.records.length;
    $('deleted-caption').textContent = page.total === 0 ? 'Nothing has been deleted.'
      : grouped.format(page.total) + (page.total === 1 ? ' deleted record' : ' deleted records') + ', latest first. Restore brings one back on every device.';
    show($('deleted-more'), offset < page.total);
  }
  async function openDeleted(tables) {
    listed = tables;
    offset = 0;
    show($('deleted-error'), false);
    $('deleted-list').replaceChildren();
    await readDeleted(false);
    openDialog($('deleted-dialog'), $('deleted-dialog').querySelector('[data-close]'));
  }
  $('deleted-more').addEventListener('click', () => busy($('deleted-more'), 'Reading…', () => readDeleted(true)));
  $('sessions-deleted').addEventListener('click', () => openDeleted(['sessions']));
  $('ledger-deleted').addEventListener('click', () => openDeleted(['wallets', 'ledger_entries']));

  // ----- the sync's lost edits, in the account dialog -----
  function renderLostEdits(status) {
    const records = status && Array.isArray(status.lost_edit_records) ? status.lost_edit_records : [];
    const box = $('acct-lost');
    show(box, records.length > 0);
    if (!records.length) return box.replaceChildren();
    const first = records[0];
    const link = el('button', {cls: 'linklike history-link', text: 'Show its history', attrs: {type: 'button'}});
    link.addEventListener('click', () => open(first.table, first.uuid));
    box.replaceChildren(el('span', {text: String(status.lost_edits_message || '')}), link);
  }

  return {deleted, edited, open, openDeleted, renderLostEdits};
})();
