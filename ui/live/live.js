// The program keeps the timer (start, breaks) and works out the playing
// time by its own clock; while a timer exists the page reads it once a
// second and shows what it says, so the figure is right after a restart, a
// sleep of the computer or a slow tick.
const live = (() => {
  let timer = null;       // the last answer of get_live_session
  let ticker = 0;
  let reading = false;
  // Counts the page's own changes: a reading begun before one of them
  // answers with the timer as it was and is dropped.
  let changes = 0;
  let failing = false;
  const bar = $('live-bar'), buyIn = $('live-buy-in');

  function clockText(seconds) {
    const s = Math.max(0, Math.floor(seconds || 0));
    const pad = (n) => String(n).padStart(2, '0');
    return Math.floor(s / 3600) + ':' + pad(Math.floor((s % 3600) / 60)) + ':' + pad(s % 60);
  }
  const what = (t) => [t.type, t.location].filter(Boolean).join(' · ');
  function render() {
    show($('live-start'), !timer);
    show(bar, !!timer);
    document.body.classList.toggle('live-running', !!timer);
    if (!timer) return;
    bar.classList.toggle('on-break', !!timer.on_break);
    $('live-elapsed').textContent = clockText(timer.playing_seconds);
    const state = $('live-state');
    show(state, !!timer.on_break);
    state.textContent = timer.on_break ? 'Break ' + clockText(timer.current_break_seconds) : '';
    bar.title = [what(timer), 'started ' + timer.start_time, state.textContent].filter(Boolean).join(' · ');
    $('live-pause').textContent = timer.on_break ? 'Resume' : 'Break';
    // The buy-in being typed, or refused and waiting to be fixed, is left alone.
    if (document.activeElement !== buyIn && buyIn.getAttribute('aria-invalid') !== 'true') buyIn.value = isNum(timer.buy_in) ? String(timer.buy_in) : '';
  }
  function changed(answer) {
    changes++;
    take(answer);
  }
  function take(answer) {
    timer = answer || null;
    render();
    if (timer && !ticker) ticker = setInterval(read, 1000);
    if (!timer && ticker) { clearInterval(ticker); ticker = 0; }
  }
  async function read() {
    if (reading) return;
    reading = true;
    const seen = changes;
    try {
      const answer = await api.get_live_session();
      failing = false;
      if (seen === changes) take(answer);
    } catch (e) {
      // Said once, not at every tick; the timer keeps its last figure.
      if (!failing) toast('Could not read the timer: ' + errorText(e), 'error');
      failing = true;
    } finally { reading = false; }
  }
  // A change answers with the timer as it now is; a refused one shows why
  // and reads the timer again (another window may have changed it).
  async function change(work) {
    const result = await tryWrite(work);
    if (result && result.ok) { if (result.live_session !== undefined) changed(result.live_session); return result; }
    toast(failureText(result, 'The timer could not be changed.'), 'error');
    read();
    return null;
  }

  $('live-start').addEventListener('click', () => {
    $('live-type').value = state.filter.type === 'Tournament' ? 'Tournament' : 'Cash';
    $('live-location').value = state.filter.location;
    $('live-start-buy-in').value = '';
    $('live-game').value = state.filter.game;
    $('live-stakes').value = state.filter.stakes;
    showLiveStakes();
    show($('live-error'), false);
    openDialog($('live-dialog'), $('live-start-buy-in'));
  });
  // Stakes are a cash game's: a tournament's start does not ask for them.
  const showLiveStakes = () => show($('live-stakes-row'), $('live-type').value === 'Cash');
  $('live-type').addEventListener('change', showLiveStakes);
  $('live-form').addEventListener('submit', async (e) => {
    e.preventDefault();
    const go = $('live-go');
    if (go.disabled) return;
    const fields = {type: $('live-type').value, location: $('live-location').value, buy_in: $('live-start-buy-in').value,
      game: $('live-game').value, stakes: $('live-type').value === 'Cash' ? $('live-stakes').value : ''};
    const result = await busy(go, 'Starting…', () => tryWrite(() => api.start_live_session(fields)));
    if (result && result.ok) {
      closeDialog($('live-dialog'));
      changed(result.live_session);
      $('live-pause').focus();  // the Start button that opened the dialog is gone
    } else {
      showFailure('live-error', result, 'The timer could not be started.');
      read();  // a timer started elsewhere shows up behind the dialog
    }
  });
  $('live-pause').addEventListener('click', async () => {
    const button = $('live-pause');
    if (button.disabled || !timer) return;
    button.disabled = true;
    try { await change(() => (timer.on_break ? api.resume_live_session() : api.pause_live_session())); }
    finally { button.disabled = false; }
  });
  // A refused buy-in stays in the box, marked, with the reason right under it
  // until it is changed; the toasts are too far from the box to tie to it.
  function buyInRefused(message) {
    $('live-buy-in-error').textContent = message || '';
    show($('live-buy-in-error'), !!message);
    if (message) buyIn.setAttribute('aria-invalid', 'true'); else buyIn.removeAttribute('aria-invalid');
  }
  async function saveBuyIn() {
    if (!timer) return;
    const before = isNum(timer.buy_in) ? String(timer.buy_in) : '';
    if (buyIn.value.trim() === before) return buyInRefused(null);
    const result = await tryWrite(() => api.update_live_session({buy_in: buyIn.value}));
    if (result && result.ok) {
      buyInRefused(null);
      changed(result.live_session);
      toast('Buy-in saved');
    } else {
      buyInRefused(failureText(result, 'The buy-in could not be saved.'));
      buyIn.focus();
    }
  }
  buyIn.addEventListener('input', () => buyInRefused(null));
  buyIn.addEventListener('keydown', (e) => {
    if (e.key === 'Enter') { e.preventDefault(); buyIn.blur(); }
    if (e.key === 'Escape') {
      e.preventDefault();
      buyInRefused(null);
      buyIn.value = timer && isNum(timer.buy_in) ? String(timer.buy_in) : '';
      buyIn.blur();
    }
  });
  buyIn.addEventListener('change', saveBuyIn);
  // Stop proposes the record; the timer runs on until it is saved, so a
  // cancelled dialog loses nothing.
  $('live-stop').addEventListener('click', async () => {
    const button = $('live-stop');
    if (button.disabled) return;
    button.disabled = true;
    try {
      const result = await change(() => api.stop_live_session());
      if (result) openTimerRecord(result.fields);
    } finally { button.disabled = false; }
  });
  function openTimerRecord(fields) {
    openSessionDialog(null);
    fromTimer = true;
    $('session-title').textContent = 'Save live session';
    const inputs = {type: 'f-type', date: 'f-date', start_time: 'f-start-time', location: 'f-location', buy_in: 'f-buy-in', hours: 'f-hours'};
    const typeSelect = $('f-type');
    if (![...typeSelect.options].some((o) => o.value === fields.type)) {
      const option = el('option', {text: fields.type, attrs: {'data-extra': ''}});
      option.value = fields.type;
      typeSelect.append(option);
    }
    for (const [key, id] of Object.entries(inputs)) {
      const input = $(id);  // filled only where the dialog has the field
      if (input && fields[key] !== undefined) input.value = fields[key] === null ? '' : String(fields[key]);
    }
    walletChoice.followLocation();  // the location came from the timer
    // The game and stakes asked at the start: the stakes fill the blinds as if typed.
    if (fields.game) $('f-game').value = fields.game;
    if (fields.stakes) {
      $('f-stakes').value = fields.stakes;
      $('f-stakes').dispatchEvent(new Event('input', {bubbles: true}));
    }
    formFilled();  // the proposed record is the form's starting point
    $('f-cash-out').focus();
  }
  $('live-discard').addEventListener('click', () => {
    if (!timer) return;
    $('live-discard-what').textContent = [what(timer), clockText(timer.playing_seconds) + ' played'].filter(Boolean).join(' · ');
    show($('live-discard-error'), false);
    openDialog($('live-discard-dialog'), $('live-discard-keep'));  // Enter keeps the timer
  });
  $('live-discard-form').addEventListener('submit', async (e) => {
    e.preventDefault();
    const button = $('live-discard-confirm');
    if (button.disabled) return;
    const result = await busy(button, 'Discarding…', () => tryWrite(() => api.discard_live_session()));
    if (result && result.ok) {
      closeDialog($('live-discard-dialog'));
      changed(null);
      $('live-start').focus();
      toast('Timer discarded');
    } else {
      showFailure('live-discard-error', result, 'The timer could not be discarded.');
    }
  });
  // The record of the timer was saved, which ended the timer.
  const ended = () => changed(null);
  return {read, ended};
})();
