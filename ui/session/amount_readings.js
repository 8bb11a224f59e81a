// ---------- what a typed amount reads as ----------
// The program reads each typed amount in the player's style of writing
// numbers (read_entered_amount, the same reading as the save's). Before the
// session is saved, the dialog says under the field what a text that could be
// misread reads as: "1.000" read as 1 and not 1,000, with a button for the
// other style ("I write 1.234,56"); "12,50" read as 12.50; "1,2000" asks "Did you mean 12,000?"
// (the save refuses it); a cash-out below 0 is refused. An empty cash-out
// offers "0 (busted)". The ledger entry dialog says its amount's reading too.
const amountReadings = (() => {
  // The session's amounts, then a ledger entry's.
  const AMOUNT_KEYS = ['buy_in', 'cash_out', 'big_blind', 'expenses', 'small_blind', 'straddle', 'bounties', 'amount'];
  // What to show again when a reading comes: the session dialog's notes and
  // preview, and whatever else registers (the ledger entry dialog).
  const listeners = [() => { updatePreview(); showFieldNotes(); }];
  const OTHER_STYLE = {'1,234.56': '1.234,56', '1.234,56': '1,234.56'};
  const known = new Map();  // text → the program's reading
  const asking = new Set();

  function ask(text) {
    if (asking.has(text)) return;
    asking.add(text);
    api.read_entered_amount(text).then((reading) => {
      known.set(text, reading);
      for (const listener of listeners) listener();
    }).catch(() => {}).finally(() => asking.delete(text));
  }
  // The note for one reading, or '' when the text says what it is.
  function noteFor(key, r) {
    if (r.outcome === 'bad_grouping') return 'Did you mean ' + r.suggestion + '?';
    if (key === 'cash_out' && isNum(r.amount) && r.amount < 0) return 'A cash-out can\'t be below 0.';
    if (r.outcome === 'ambiguous') return 'Read as ' + plain(r.amount) + ', not ' + plain(r.other) + '.';
    if (r.outcome === 'other_style') return 'Read as ' + plain(r.amount) + '.';
    return '';
  }
  // The notes of the amount fields, by field; a text not read yet is asked
  // for, and the notes are shown again when its reading comes.
  function notes(values) {
    const out = {};
    for (const key of AMOUNT_KEYS) {
      const text = values[key];
      if (typeof text !== 'string' || text.trim() === '') continue;
      const reading = known.get(text);
      if (!reading) { ask(text); continue; }
      const note = noteFor(key, reading);
      if (note) out[key] = note;
    }
    return out;
  }
  // The program's reading of a text, undefined while it is not known.
  function amountOf(text) {
    const reading = known.get(text);
    return reading ? reading.amount : undefined;
  }
  // Under a note, one action: for an ambiguous reading a button that switches
  // the player's style, for digits grouped wrongly one that takes the amount
  // meant; the busted offer while the cash-out is empty.
  function decorate(inputs) {
    for (const key of AMOUNT_KEYS) {
      const input = $(inputs[key]);
      if (!input) continue;
      const reading = known.get(input.value);
      const action = !reading ? null
        : reading.outcome === 'ambiguous' ? {text: 'I write ' + OTHER_STYLE[reading.number_style],
          run: () => switchStyle(OTHER_STYLE[reading.number_style])}
        : reading.outcome === 'bad_grouping' ? {text: 'Use ' + reading.suggestion, run: () => fill(input, reading.suggestion)}
        : null;
      let button = $(input.id + '-action');
      if (!action) { if (button) button.remove(); continue; }
      if (!button) {
        button = el('button', {cls: 'note-action', attrs: {type: 'button', id: input.id + '-action'}});
        button.addEventListener('click', () => button.run());
        input.parentElement.querySelector('.field-note').after(button);
      }
      button.textContent = action.text;
      button.run = action.run;
    }
    show($('f-busted'), $('f-cash-out').value.trim() === '');
  }
  function fill(input, text) {
    input.value = text;
    input.dispatchEvent(new Event('input', {bubbles: true}));
    input.focus();
  }
  async function switchStyle(style) {
    const result = await tryWrite(() => api.set_number_style(style));
    if (!result || !result.ok) return toast(failureText(result, 'The number style could not be saved.'), 'error');
    known.clear();
    toast('Amounts are read as ' + style + ' from now on');
    for (const listener of listeners) listener();
  }
  $('f-busted').addEventListener('click', () => fill($('f-cash-out'), '0'));
  return {notes, amountOf, decorate, onRead: (listener) => listeners.push(listener)};
})();
