// ---------- a rebuy adds to the buy-in ----------
// "+ Rebuy" beside the buy-in's label asks for the amount of one rebuy and adds it to
// the buy-in already typed, so the total is never worked out by hand; for a
// tournament the bullets count one more (from 1 when empty). Enter adds,
// Escape puts the button back. The parts are made here so the dialog's
// markup stays as it is.
const rebuy = (() => {
  const buyIn = $('f-buy-in');
  const open = el('button', {cls: 'rebuy-open', text: '+ Rebuy', attrs: {type: 'button', id: 'f-rebuy'}});
  const amountBox = el('input', {attrs: {id: 'f-rebuy-amount', inputmode: 'decimal', placeholder: 'rebuy', 'aria-label': 'Amount of the rebuy'}});
  const add = el('button', {cls: 'btn small', text: 'Add', attrs: {type: 'button', id: 'f-rebuy-add'}});
  const asking = el('span', {cls: 'rebuy-ask hidden'}, [amountBox, add]);
  // Not a "field-note": that class is the buy-in's own note (see fieldNote).
  const note = el('span', {cls: 'rebuy-note hidden', attrs: {id: 'f-rebuy-note', role: 'alert'}});
  // The button stands on the buy-in's label line, so it takes no height of
  // its own; the amount it asks for opens under the field.
  const labelLine = buyIn.previousElementSibling;
  labelLine.classList.add('rebuy-line');
  labelLine.append(open);
  buyIn.after(asking, note);

  function ask(shown) {
    show(open, !shown);
    show(asking, shown);
    show(note, false);
    if (shown) { amountBox.value = ''; amountBox.focus(); } else open.focus();
  }
  function addRebuy() {
    const amount = enteredAmount(amountBox.value);
    const before = buyIn.value.trim() === '' ? 0 : enteredAmount(buyIn.value);
    if (amount === null || amount <= 0 || before === null) {
      note.textContent = before === null ? 'Fix the buy-in first: it does not read as an amount.' : 'The rebuy must be an amount above 0.';
      show(note, true);
      amountBox.focus();
      return;
    }
    buyIn.value = String(Math.round((before + amount) * 1e6) / 1e6);
    if ($('f-type').value === 'Tournament') {
      const bullets = Number($('f-entries').value.trim() || '1');
      if (Number.isInteger(bullets) && bullets >= 1) $('f-entries').value = String(bullets + 1);
    }
    buyIn.dispatchEvent(new Event('input', {bubbles: true}));
    ask(false);
  }
  open.addEventListener('click', () => ask(true));
  add.addEventListener('click', addRebuy);
  amountBox.addEventListener('keydown', (e) => {
    if (e.key === 'Enter') { e.preventDefault(); addRebuy(); }
    if (e.key === 'Escape') { e.preventDefault(); ask(false); }
  });
  amountBox.addEventListener('input', () => show(note, false));
  // Each opening of the dialog starts with the button.
  return {reset: () => { show(open, true); show(asking, false); show(note, false); }};
})();
$('session-dialog').addEventListener('close', rebuy.reset);
