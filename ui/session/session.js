// ---------- add / edit ----------
const sessionForm = $('session-form');
let editing = null;  // the record being edited, or null when adding
let fromTimer = false;  // the dialog holds the live session's record (opened by Stop)
// The record's fields as the form holds them, by name: each input is named
// like its field (the program lists the same fields, see get_record_fields).
// The stakes input has no name: it only fills the blinds.
const FIELD_INPUTS = Object.fromEntries(Array.from(sessionForm.querySelectorAll('[name]'), (input) => [input.name, input.id]));
// A text input marked data-limited takes at most its field's characters, as
// the program's field list has them (the program checks them on save anyway).
recordFields().then((fields) => {
  for (const field of fields) {
    const input = FIELD_INPUTS[field.name] && $(FIELD_INPUTS[field.name]);
    if (input && input.hasAttribute('data-limited') && field.max_characters) input.maxLength = field.max_characters;
  }
}).catch(() => {});  // without the list the program's refusal still says it
// The fields filled otherwise than with the record's value or nothing.
const FILLED_OTHERWISE = new Set(['type', 'date', 'location', 'game', 'wallet', 'currency']);
function openSessionDialog(record) {
  editing = record || null;
  fromTimer = false;
  $('session-title').textContent = record ? 'Edit session' : 'Add session';
  show($('session-history'), Boolean(record));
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
  for (const [key, id] of Object.entries(FIELD_INPUTS))
    if (!FILLED_OTHERWISE.has(key)) $(id).value = record ? value(record[key]) : '';
  $('f-game').value = record ? value(record.game) : state.filter.game;
  if (!record && state.filter.tag) $('f-tags').value = state.filter.tag;
  $('f-stakes').value = record ? stakesText(record) : '';
  gameFromStakes = null;
  walletChoice.fill(record);
  currencies.fillDialog(record);
  showLogged(record);
  show($('session-error'), false);
  fieldErrors = {};
  openDialog($('session-dialog'), $('f-buy-in'));
  formFilled();
}
// When the record was first written and how, as the program keeps it (the
// form never sends it back).
const LOGGED_HOW_TEXT = {entered: 'entered by hand', timer: 'saved from the live timer', imported: 'imported'};
function showLogged(record) {
  const at = record && record.logged_at ? new Date(record.logged_at) : null;
  show($('f-logged'), Boolean(at && !Number.isNaN(at.getTime())));
  if (!at) return;
  $('f-logged-at').textContent = stampText(record.logged_at);
  $('f-logged-how').textContent = LOGGED_HOW_TEXT[record.logged_how] ? '(' + LOGGED_HOW_TEXT[record.logged_how] + ')' : '';
}
// The form as it was filled, so that Escape asks only when something changed.
let filledWith = '';
function formValues() {
  const fields = {};
  for (const [key, id] of Object.entries(FIELD_INPUTS)) fields[key] = $(id).value;
  return fields;
}

// ---------- stakes, bullets and tags ----------
// Stakes as players write them: "1/2", "$2/$5", "5/10/20" (with a straddle),
// "2/5 PLO" (with the game). Typing them fills the small blind, big blind and
// straddle, and the game when it is empty; each of those can be typed on its
// own as well, and the program checks them on save.
const STAKE_AMOUNT = '\\$?(\\d+(?:\\.\\d+)?|\\.\\d+)';
const STAKES = new RegExp('^\\s*' + STAKE_AMOUNT + '\\s*/\\s*' + STAKE_AMOUNT + '(?:\\s*/\\s*' + STAKE_AMOUNT + ')?' +
  '(?:\\s+([A-Za-z][\\w\' -]*?))?\\s*$');
function readStakes(text) {
  const m = STAKES.exec(text);
  return m ? {small_blind: m[1], big_blind: m[2], straddle: m[3] || '', game: m[4] || ''} : null;
}
// The game the stakes filled in, for as long as the player has not typed one
// of their own: typing "1/2 NLH" key by key passes "1/2 N" and "1/2 NL", and
// the game follows the stakes to the whole word. A game the player typed, or
// the record already had, is never replaced.
let gameFromStakes = null;
$('f-stakes').addEventListener('input', () => {
  const stakes = readStakes($('f-stakes').value);
  if (!stakes) return;
  $('f-small-blind').value = stakes.small_blind;
  $('f-big-blind').value = stakes.big_blind;
  $('f-straddle').value = stakes.straddle;
  const game = $('f-game');
  if (game.value.trim() === '' || game.value === gameFromStakes) {
    game.value = stakes.game;
    gameFromStakes = stakes.game;
  }
  updatePreview();
});
// A tournament's buy-in may be typed per bullet: "55 x 2" is a buy-in of 110
// in 2 bullets (the bullets are filled in when not typed).
const PER_BULLET = /^\s*(.+?)\s*[x×*]\s*(\d+)\s*$/;
function perBullet(text) {
  const m = PER_BULLET.exec(text);
  const each = m ? enteredAmount(m[1]) : null;
  return each === null ? null : {each, bullets: Number(m[2]), total: Math.round(each * Number(m[2]) * 1e6) / 1e6};
}
// The fields as sent: a buy-in per bullet becomes the total; no wallet is null.
function fieldsToSave() {
  const fields = formValues();
  fields.wallet = fields.wallet || null;
  fields.currency = fields.currency || null;  // none: the player's currency
  const split = perBullet(fields.buy_in);
  if (split) {
    fields.buy_in = String(split.total);
    if (fields.entries.trim() === '') fields.entries = String(split.bullets);
  }
  return fields;
}
// The details of the other type are hidden (and kept as typed).
function showTypeDetails() {
  const type = $('f-type').value;
  sessionForm.dataset.type = type === 'Tournament' ? 'Tournament' : type === 'Cash' ? 'Cash' : '';
}
$('f-type').addEventListener('change', showTypeDetails);
// The tags in use that the field does not hold yet, most used first: a click adds one.
const TAG_SUGGESTIONS = 8;
const typedTags = () => $('f-tags').value.split(/[,;]/).map((t) => t.trim()).filter(Boolean);
function renderTagSuggestions() {
  const typed = new Set(typedTags());
  const host = $('tag-suggest');
  host.replaceChildren(...(state.tags || []).filter((t) => !typed.has(t)).slice(0, TAG_SUGGESTIONS).map((tag) => {
    const button = el('button', {text: '+ ' + tag, title: 'Add the tag ' + tag, attrs: {type: 'button', 'data-tag': tag}});
    button.addEventListener('click', () => {
      $('f-tags').value = typedTags().concat([tag]).join(', ');
      $('f-tags').dispatchEvent(new Event('input', {bubbles: true}));
      $('f-tags').focus();
    });
    return button;
  }));
}
$('f-tags').addEventListener('input', renderTagSuggestions);
function formFilled() {
  showTypeDetails();
  renderTagSuggestions();
  filledWith = JSON.stringify(formValues());
  show($('session-discard'), false);
  updatePreview();
  showFieldNotes();
}

// What an amount typed in the form reads as, for the profit preview and the
// warnings only; the program reads it again when it saves, the way the CSV
// import reads amounts ("$500", "1,240", "12,50"). Nothing when it does not read.
function enteredAmount(text) {
  const read = amountReadings.amountOf(text);
  if (read !== undefined) return read;
  const plainNumber = /^\s*[+-]?(\d+\.?\d*|\.\d+)([eE][+-]?\d+)?\s*$/;
  if (plainNumber.test(text)) return Number(text);
  let t = String(text).replace(/[\s$€£¥₹₽]/g, '').replace(/\u2212/g, '-');
  let negative = false;
  if (/^\(.*\)$/.test(t)) { negative = true; t = t.slice(1, -1); }
  if (t.startsWith('-')) { negative = true; t = t.slice(1); }
  let n = null;
  if (/^\d{1,3}(,\d{3})+(\.\d*)?$/.test(t) || /^(\d+\.?\d*|\.\d+)$/.test(t)) n = Number(t.replace(/,/g, ''));
  else if (/^\d{1,3}(\.\d{3})+(,\d*)?$/.test(t) || /^\d+,\d+$/.test(t)) n = Number(t.replace(/\./g, '').replace(',', '.'));
  return n === null || !Number.isFinite(n) ? null : (negative ? -n : n);
}
function updatePreview() {
  const split = perBullet($('f-buy-in').value);
  const b = split ? split.total : enteredAmount($('f-buy-in').value), c = enteredAmount($('f-cash-out').value);
  const ok = b !== null && c !== null;
  const preview = $('f-preview');
  preview.textContent = ok ? 'Profit ' + signed(c - b) : '';
  tone(preview, ok ? c - b : null);
}

// ---------- a field's own message: the refusal, or a warning ----------
let fieldErrors = {};  // field → the refusal shown under it until the field is changed

// Possible but unlikely values: said under the field, never refused.
function fieldWarnings(values) {
  const warnings = {};
  const hours = enteredAmount(values.hours);
  if (values.hours.trim() !== '' && hours !== null && hours > 48) warnings.hours = 'More than 48 hours in one session: is that right?';
  const buyIn = enteredAmount(values.buy_in);
  if (buyIn !== null && buyIn < 0) warnings.buy_in = 'A negative buy-in: is that right?';
  const split = perBullet(values.buy_in);
  if (split) warnings.buy_in = grouped.format(split.bullets) + ' bullets of ' + plain(split.each) + ': a buy-in of ' + plain(split.total) + '.';
  const m = /^(\d{4})-(\d{1,2})-(\d{1,2})$/.exec(values.date.trim());
  if (m) {
    const tomorrow = new Date();
    tomorrow.setHours(0, 0, 0, 0);
    tomorrow.setDate(tomorrow.getDate() + 1);
    if (new Date(+m[1], +m[2] - 1, +m[3]) > tomorrow) warnings.date = 'This date is more than a day ahead: is that right?';
  }
  return warnings;
}
function fieldNote(key) {
  const input = $(FIELD_INPUTS[key]);
  let note = input.parentElement.querySelector('.field-note');
  if (!note) {
    note = el('span', {cls: 'field-note', attrs: {id: input.id + '-note'}});
    input.after(note);
  }
  return note;
}
function showFieldNotes() {
  const warnings = Object.assign(amountReadings.notes(formValues()), fieldWarnings(formValues()));
  for (const [key, id] of Object.entries(FIELD_INPUTS)) {
    const input = $(id);
    const error = fieldErrors[key], warning = warnings[key];
    const note = fieldNote(key);
    note.textContent = error || warning || '';
    note.className = 'field-note' + (error ? ' error' : warning ? ' warn' : '');
    if (error) input.setAttribute('aria-invalid', 'true'); else input.removeAttribute('aria-invalid');
    input.classList.toggle('warned', !error && !!warning);
    if (error || warning) input.setAttribute('aria-describedby', note.id); else input.removeAttribute('aria-describedby');
  }
  amountReadings.decorate(FIELD_INPUTS);
}
sessionForm.addEventListener('input', (e) => {
  const key = Object.keys(FIELD_INPUTS).find((k) => FIELD_INPUTS[k] === e.target.id);
  if (key) delete fieldErrors[key];  // changed: the refusal is for the old value
  updatePreview();
  showFieldNotes();
});
sessionForm.addEventListener('change', showFieldNotes);

// Escape on a changed form asks before the changes go; Cancel is a choice already made.
let focusBeforeAsk = null;
$('session-dialog').addEventListener('cancel', (e) => {
  if (JSON.stringify(formValues()) === filledWith) return;
  e.preventDefault();
  if (!$('session-discard').classList.contains('hidden')) return;
  focusBeforeAsk = document.activeElement;
  show($('session-discard'), true);
  $('session-keep').focus();
});
$('session-keep').addEventListener('click', () => {
  show($('session-discard'), false);
  if (focusBeforeAsk && focusBeforeAsk.isConnected) focusBeforeAsk.focus();
});
$('session-discard-go').addEventListener('click', () => {
  show($('session-discard'), false);
  closeDialog($('session-dialog'));
});

sessionForm.addEventListener('submit', async (e) => {
  e.preventDefault();
  // The program validates; its refusal is shown under the field it names
  // ("field" of the result), or above the buttons when it names none.
  const fields = fieldsToSave();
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
    if (editing) recordHistory.edited('sessions', editing.uuid);
    if (fromTimer) live.ended();
    refresh();
  } else {
    const message = failureText(result, 'The session could not be saved.');
    // A refusal of one field's value names it: its message goes under that field.
    const key = result && Object.hasOwn(FIELD_INPUTS, result.field) ? result.field : undefined;
    show($('session-error'), !key);
    if (key) {
      fieldErrors = {[key]: message};
      showFieldNotes();
      $(FIELD_INPUTS[key]).focus();
    } else {
      $('session-error').textContent = message;
    }
  }
});
$('add-btn').addEventListener('click', () => openSessionDialog(null));
$('session-history').addEventListener('click', () => { if (editing) recordHistory.open('sessions', editing.uuid); });

// ---------- delete ----------
let deleting = null;
function openDeleteDialog(record) {
  deleting = record;
  $('delete-what').textContent = [shortDate(record.date), record.type, record.location, signed(profitOf(record)), walletChoice.nameOf(record.wallet)]
    .filter(Boolean).join(' · ');
  show($('delete-error'), false);
  // The harmless choice has the focus: Enter keeps the session.
  openDialog($('delete-dialog'), $('delete-keep'));
}
$('delete-form').addEventListener('submit', async (e) => {
  e.preventDefault();
  const button = $('delete-confirm');
  if (button.disabled || !deleting) return;
  const result = await busy(button, 'Deleting…', () => tryWrite(() => api.delete_session(deleting.id)));
  if (result && result.ok) {
    closeDialog($('delete-dialog'));
    recordHistory.deleted('sessions', deleting.uuid, 'Session deleted');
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
