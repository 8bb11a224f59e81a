// ---------- add / edit ----------
const sessionForm = $('session-form');
let editing = null;  // the record being edited, or null when adding
let fromTimer = false;  // the dialog holds the live session's record (opened by Stop)
const FIELD_INPUTS = {type: 'f-type', date: 'f-date', location: 'f-location', buy_in: 'f-buy-in', cash_out: 'f-cash-out',
  hours: 'f-hours', big_blind: 'f-big-blind', field_size: 'f-field-size',
  game: 'f-game', start_time: 'f-start-time', expenses: 'f-expenses', notes: 'f-notes'};
function openSessionDialog(record) {
  editing = record || null;
  fromTimer = false;
  $('session-title').textContent = record ? 'Edit session' : 'Add session';
  const typeSelect = $('f-type');
  for (const extra of typeSelect.querySelectorAll('option[data-extra]')) extra.remove();
  if (record && record.type !== 'Cash' && record.type !== 'Tournament') {
    const option = el('option', {text: record.type, attrs: {'data-extra': ''}});
    option.value = record.type;
    typeSelect.append(option);
  }
  const value = (v) => (v === null || v === undefined ? '' : String(v));
  typeSelect.value = record ? record.type : (state.filter.type === 'Tournament' ? 'Tournament' : 'Cash');
  $('f-date').value = record ? value(record.date) : today();
  $('f-location').value = record ? value(record.location) : state.filter.location;
  for (const key of ['buy_in', 'cash_out', 'hours', 'big_blind', 'field_size', 'start_time', 'expenses', 'notes'])
    $(FIELD_INPUTS[key]).value = record ? value(record[key]) : '';
  $('f-game').value = record ? value(record.game) : state.filter.game;
  show($('session-error'), false);
  updatePreview();
  openDialog($('session-dialog'), record ? $('f-buy-in') : $('f-buy-in'));
}
function updatePreview() {
  const b = Number($('f-buy-in').value), c = Number($('f-cash-out').value);
  const ok = $('f-buy-in').value.trim() !== '' && $('f-cash-out').value.trim() !== '' && Number.isFinite(b) && Number.isFinite(c);
  const preview = $('f-preview');
  preview.textContent = ok ? 'Profit ' + signed(c - b) : '';
  tone(preview, ok ? c - b : null);
}
$('f-buy-in').addEventListener('input', updatePreview);
$('f-cash-out').addEventListener('input', updatePreview);
sessionForm.addEventListener('submit', async (e) => {
  e.preventDefault();
  // The program validates; its own message is shown when a write fails.
  const fields = {};
  for (const [key, id] of Object.entries(FIELD_INPUTS)) fields[key] = $(id).value;
  const save = $('session-save');
  if (save.disabled) return;
  const result = await busy(save, 'Saving…', () => tryWrite(() => {
    if (editing) return api.update_session(editing.id, fields);
    // Saving the timer's record ends the timer in the same commit.
    return fromTimer ? api.save_live_session(fields) : api.add_session(fields);
  }));
  if (result && result.ok) {
    closeDialog($('session-dialog'));
    toast(editing ? 'Session updated' : 'Session added');
    if (fromTimer) live.ended();
    refresh();
  } else {
    showFailure('session-error', result, 'The session could not be saved.');
  }
});
$('add-btn').addEventListener('click', () => openSessionDialog(null));

// ---------- delete ----------
let deleting = null;
function openDeleteDialog(record) {
  deleting = record;
  $('delete-what').textContent = [record.date, record.type, record.location, signed(profitOf(record))].filter(Boolean).join(' · ');
  show($('delete-error'), false);
  openDialog($('delete-dialog'), $('delete-confirm'));
}
$('delete-form').addEventListener('submit', async (e) => {
  e.preventDefault();
  const button = $('delete-confirm');
  if (button.disabled || !deleting) return;
  const result = await busy(button, 'Deleting…', () => tryWrite(() => api.delete_session(deleting.id)));
  if (result && result.ok) {
    closeDialog($('delete-dialog'));
    toast('Session deleted');
    refresh();
  } else {
    showFailure('delete-error', result, 'The session could not be deleted.');
  }
});

// ---------- keyboard shortcuts ----------
document.addEventListener('keydown', (e) => {
  if (e.defaultPrevented || e.ctrlKey || e.metaKey || e.altKey) return;
  if (document.querySelector('dialog[open]')) return;
  const typing = /^(INPUT|SELECT|TEXTAREA)$/.test(document.activeElement && document.activeElement.tagName);
  if (!typing && (e.key === 'n' || e.key === 'N')) { e.preventDefault(); openSessionDialog(null); }
});
