// ---------- currencies and rates ----------
// The player's currency (chosen from the program's table), the rates of
// exchange (listed, added by hand, imported from a rates file), the notice of
// records a figure left out for want of a rate, and the currency of a session
// in its dialog. Until the player picks a currency the page converts and
// labels nothing, as it always has.
const currencies = (() => {
  const RATES_PAGE = 100;
  let table = [];  // get_currencies().currencies, in code order

  const label = (c) => c.code + ' · ' + c.name;
  function options(select, blank) {
    const kept = select.value;
    const list = blank ? [el('option', {text: blank, attrs: {value: ''}})] : [];
    for (const c of table) list.push(el('option', {text: label(c), attrs: {value: c.code}}));
    select.replaceChildren(...list);
    select.value = kept;
  }

  // Reads the table and the player's currency; the page's amounts follow them.
  async function read() {
    let answer;
    try { answer = await api.get_currencies(); } catch (e) { return; }
    table = answer.currencies || [];
    currencyTable.byCode = new Map(table.map((c) => [c.code, c]));
    currencyTable.player = answer.player_currency || null;
    options($('player-currency'), 'None (amounts as typed)');
    $('player-currency').value = currencyTable.player || '';
    $('player-currency-note').textContent = currencyTable.player
      ? 'Every figure is in ' + currencyTable.player + '; a record without a currency is in it.'
      : 'Pick one to convert records in other currencies.';
    options($('rate-currency'), 'Choose a currency');
    options($('f-currency'), currencyTable.player ? 'Yours (' + currencyTable.player + ')' : 'None');
    codeBesideAmounts();
  }

  // ---- the notice: what the figures left out, and stale rates ----
  let wanted = null;  // {currency, date} the "Add the rate" button fills in
  function showNotice(figures) {
    const leftOut = (figures && figures.left_out) || [];
    const stale = (figures && figures.stale_rates) || [];
    const parts = [];
    if (leftOut.length) {
      const n = leftOut.reduce((sum, x) => sum + x.records, 0);
      parts.push(grouped.format(n) + (n === 1 ? ' record' : ' records') + ' without a rate (' +
        leftOut.map((x) => x.currency + ' ' + grouped.format(x.records)).join(', ') + ') left out of these figures.');
    }
    for (const x of stale)
      parts.push('Rate of ' + x.rate_date + ' used for ' + grouped.format(x.records) + ' ' + x.currency + (x.records === 1 ? ' record.' : ' records.'));
    wanted = leftOut.length ? {currency: leftOut[0].currency, date: leftOut[0].first_date} : null;
    $('rate-notice-text').textContent = parts.join(' ');
    show($('rate-notice-add'), !!wanted);
    show($('rate-notice'), parts.length > 0);
  }
  $('rate-notice-add').addEventListener('click', () => {
    const want = wanted;
    views.choose('currencies');
    if (!want) return;
    $('rate-currency').value = want.currency;
    $('rate-date').value = want.date || '';
    $('rate-value').value = '';
    $('rate-value').focus();
  });

  // ---- the player's currency ----
  $('player-currency').addEventListener('change', async () => {
    const result = await tryWrite(() => api.set_player_currency($('player-currency').value || null));
    if (!result || !result.ok) toast(failureText(result, 'The currency could not be set.'), 'error');
    await read();
    refresh();
  });

  // ---- rates ----
  function rateRow(r) {
    const del = el('button', {cls: 'icon-btn del', text: 'Delete', attrs: {type: 'button', 'aria-label': 'Delete the rate of ' + r.currency + ' on ' + r.date}});
    del.addEventListener('click', async () => {
      const result = await tryWrite(() => api.delete_rate(r.uuid));
      if (!result || !result.ok) toast(failureText(result, 'The rate could not be deleted.'), 'error');
      changed();
    });
    return el('tr', {}, [
      el('td', {cls: 'num', text: r.date}), el('td', {text: r.currency}),
      el('td', {cls: 'num r', text: String(r.rate)}), el('td', {cls: 'r'}, [del]),
    ]);
  }
  async function load() {
    let page;
    try { page = await api.get_rates(null, 0, RATES_PAGE); } catch (e) { toast(errorText(e), 'error'); return; }
    const rates = page.rates || [];
    $('rates-table').querySelector('tbody').replaceChildren(...rates.map(rateRow));
    show($('rates-empty'), rates.length === 0);
    $('rates-range').textContent = page.total > rates.length ? 'The newest ' + rates.length + ' of ' + grouped.format(page.total) + ' rates.' : '';
  }
  // After a rate changed: the list, and every figure that converts.
  function changed() {
    load();
    refresh();
  }
  $('rate-form').addEventListener('submit', async (e) => {
    e.preventDefault();
    show($('rate-error'), false);
    const fields = {date: $('rate-date').value.trim(), currency: $('rate-currency').value, rate: $('rate-value').value.trim()};
    const result = await tryWrite(() => api.save_rate(fields));
    if (result && result.ok) {
      $('rate-value').value = '';
      toast('Rate of ' + fields.currency + ' on ' + fields.date + ' saved.');
      changed();
    } else {
      showFailure('rate-error', result, 'The rate could not be saved.');
    }
  });
  $('rates-import').addEventListener('click', () => busy($('rates-import'), 'Importing…', async () => {
    const chosen = await tryWrite(() => api.choose_import_file('csv'));
    if (!chosen || chosen.cancelled) return;
    const result = chosen.ok ? await tryWrite(() => api.import_rates(chosen.path)) : chosen;
    if (!result.ok) return toast('Import failed: ' + failureText(result, 'unknown error'), 'error');
    let text = 'Rates imported: ' + grouped.format(result.added) + ' added, ' + grouped.format(result.changed) + ' changed';
    if (result.skipped) text += '; skipped ' + grouped.format(result.skipped) + (result.errors && result.errors[0] ? ' (line ' + result.errors[0].line + ': ' + result.errors[0].error + ')' : '');
    toast(text, result.skipped ? 'error' : 'ok');
    changed();
  }));
  views.onShow('currencies', load);

  // ---- the session dialog ----
  // The currency choice shows once the player has a currency (or the record
  // names one); the code stands beside the amounts.
  function codeBesideAmounts() {
    const code = $('f-currency').value || currencyTable.player || '';
    for (const node of document.querySelectorAll('[data-currency-code]')) node.textContent = code;
  }
  function fillDialog(record) {
    const named = (record && record.currency) || '';
    $('f-currency').value = named;
    show($('f-currency-row'), !!(currencyTable.player || named));
    codeBesideAmounts();
  }
  $('f-currency').addEventListener('change', codeBesideAmounts);

  return {read, showNotice, fillDialog};
})();
