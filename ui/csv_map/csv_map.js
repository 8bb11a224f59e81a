// "Import → CSV file…" chooses the file, then asks for a preview: a file in
// the program's own layout goes straight through the usual import; any
// other opens the preview dialog, where the user maps columns to fields.
// The page only ever holds the preview's first rows and the counts the
// program works out over the whole file.
const csvMap = (() => {
  // The choices of a column: [field, the select's short label, what it means
  // when the label alone does not say]. The record fields the mapped import
  // offers come from the program's field list (get_record_fields), each by
  // its label unless the words below say it better, followed by the sources
  // the import works it out from.
  const CHOICE_WORDS = {
    type: ['Cash or tournament'], finish_position: ['Finish', 'The place finished in a tournament'],
    entries: ['Bullets', 'Entries bought: 1 + re-entries'], bounties: ['Bounties', 'The part of the cash-out won from bounties'],
    tags: ['Tags', 'Separated by commas or semicolons'],
  };
  const SOURCES_AFTER = {
    cash_out: [['profit', 'Profit', 'The cash-out is the buy-in plus the profit']],
    hours: [['duration', 'Duration', 'Gives the hours'], ['start', 'Start time', 'With an end time, gives the hours'],
      ['end', 'End time', 'With the start time, gives the hours']],
    big_blind: [['stakes', 'Stakes', 'Gives the blinds ($1/$2 → 1 and 2; 5/10/20 with a straddle)']],
    game: [['game_type', 'Game + type', 'The game, and cash or tournament from its name']],
    entries: [['rebuys', 'Rebuys', 'Re-entries or rebuys: the bullets are one more']],
  };
  let fieldChoices = null;  // read once, when the first preview opens
  async function readFieldChoices() {
    if (fieldChoices) return fieldChoices;
    const choices = [['', 'Ignore']];
    for (const field of await recordFields()) {
      if (!field.mapped) continue;
      choices.push([field.name, ...(CHOICE_WORDS[field.name] || [field.label])]);
      choices.push(...(SOURCES_AFTER[field.name] || []));
    }
    fieldChoices = choices;
    return choices;
  }
  // "game_type" is the page's name for one column that gives both the game
  // and the type: the plan has the column under both fields.
  const BOTH = 'game_type';
  const clashes = (a, b) => a === b || (a === BOTH && (b === 'game' || b === 'type')) || (b === BOTH && (a === 'game' || a === 'type'));
  const dialog = $('csv-map-dialog');
  let current = null;  // {path, preview, plan}
  let serial = 0;

  function report(result, choice) {
    if (!result || result.cancelled) return;
    if (result.ok) {
      const first = (result.skipped_rows || [])[0];
      toast(importSummary(result, choice) + (first ? ' (row ' + first.row + ': ' + first.reason + ')' : ''));
      refresh();
    } else {
      toast('Import failed: ' + (result.error || 'unknown error'), 'error');
    }
  }

  // The column each field comes from, as the selects above the columns say.
  function fieldsFromSelects() {
    const fields = {};
    for (const select of $('csv-map-fields').querySelectorAll('select')) {
      const column = Number(select.dataset.column);
      if (select.value === BOTH) fields.game = fields.type = {column};
      else if (select.value) fields[select.value] = {column};
    }
    const constant = $('csv-map-type-constant').value;
    if (!fields.type && constant) fields.type = {constant};
    return fields;
  }

  function planFromControls() {
    const plan = current.plan;
    const typeMap = Object.assign({}, plan.type_map || {});
    for (const select of $('csv-map-types').querySelectorAll('select')) typeMap[select.dataset.value] = select.value;
    const next = {
      delimiter: plan.delimiter,
      date_order: $('csv-map-date-order').value || null,
      number_style: $('csv-map-number-style').value,
      fields: fieldsFromSelects(),
      type_map: typeMap,
    };
    // Which dollar a "$" alone stands for, once the player has said.
    const dollar = $('csv-map-dollar').value;
    if (dollar) next.dollar = dollar;
    return next;
  }

  // The question which dollar, asked by the program when the file's amounts
  // hold a "$" alone and the player's currency is not a dollar; the choice
  // stays shown once made.
  function renderDollar(preview, plan) {
    const select = $('csv-map-dollar');
    const question = preview.dollar_question;
    if (question) {
      const chosen = plan.dollar || '';
      select.replaceChildren(el('option', {text: 'Choose which dollar…', attrs: {value: ''}}),
        ...question.choices.map((c) => el('option', {text: c.code + ' · ' + c.name, attrs: {value: c.code}})));
      select.value = chosen;
    }
    show($('csv-map-dollar-wrap'), !!question || !!plan.dollar);
  }

  // A column's choice is never cut: its select is at least as wide as the
  // chosen label, and the table gives that column the room.
  const measure = document.createElement('canvas').getContext('2d');
  function fitSelect(select) {
    measure.font = getComputedStyle(select).font;
    const label = select.selectedOptions[0] ? select.selectedOptions[0].textContent : '';
    select.style.minWidth = Math.ceil(measure.measureText(label).width + 32) + 'px';
  }

  function renderColumns(preview, plan) {
    const byColumn = new Map();
    for (const [field, source] of Object.entries(plan.fields || {})) {
      if (!source || !Number.isInteger(source.column)) continue;
      const pair = [byColumn.get(source.column), field].sort().join();
      byColumn.set(source.column, pair === 'game,type' ? BOTH : field);
    }
    const fieldsRow = $('csv-map-fields');
    const headerRow = $('csv-map-header');
    fieldsRow.replaceChildren();
    headerRow.replaceChildren();
    preview.header.forEach((name, column) => {
      const select = el('select', {attrs: {'aria-label': 'Column ' + (column + 1) + ' holds', 'data-column': String(column)}});
      for (const [value, label, meaning] of fieldChoices) {
        select.append(el('option', {text: label, title: meaning, attrs: {value}}));
      }
      select.value = byColumn.get(column) || '';
      fieldsRow.append(el('th', {}, [select]));
      fitSelect(select);
      headerRow.append(el('th', {text: name}));
    });
    const body = $('csv-map-rows');
    body.replaceChildren();
    for (const row of preview.rows) {
      const tr = el('tr');
      preview.header.forEach((_, column) => tr.append(el('td', {text: row[column] === undefined ? '' : row[column]})));
      body.append(tr);
    }
  }

  function renderOutcome(preview) {
    const plan = current.plan;
    $('csv-map-date-order').value = plan.date_order || '';
    $('csv-map-number-style').value = plan.number_style || '1,234.56';
    const typeFromColumn = !!(plan.fields && plan.fields.type && Number.isInteger(plan.fields.type.column));
    show($('csv-map-type-constant-wrap'), !typeFromColumn);
    if (!typeFromColumn) $('csv-map-type-constant').value = (plan.fields && plan.fields.type && plan.fields.type.constant) || '';
    show($('csv-map-date-note'), !!preview.date_order_ambiguous && !plan.date_order);
    renderDollar(preview, plan);

    const types = $('csv-map-types');
    types.replaceChildren();
    for (const {value, type} of preview.type_values || []) {
      const select = el('select', {attrs: {'data-value': value, 'aria-label': 'Type for ' + value}});
      for (const [v, label] of [['Cash', 'Cash'], ['Tournament', 'Tournament'], ['', 'Skip these rows']]) {
        select.append(el('option', {text: label, attrs: {value: v}}));
      }
      select.value = type;
      types.append(el('label', {}, [el('span', {text: value}), select]));
    }
    show($('csv-map-types-wrap'), (preview.type_values || []).length > 0);
    // Values that are no word for cash or tournament read as the plan says
    // (Cash, as suggested): said with their rows so the player can check.
    const unknown = (preview.type_values || []).filter((v) => !v.known);
    const rows = unknown.reduce((n, v) => n + (v.rows || 0), 0);
    $('csv-map-types-note').textContent = unknown.length === 0 ? '' :
      unknown.map((v) => v.value).join(', ') + (unknown.length === 1 ? ' is' : ' are') +
      ' not a word for cash or tournament: ' + grouped.format(rows) + (rows === 1 ? ' row reads' : ' rows read') +
      ' as you choose here, Cash unless you change it.';
    show($('csv-map-types-note'), unknown.length > 0);

    const derived = $('csv-map-derived-rows');
    derived.replaceChildren();
    for (const r of preview.records || []) {
      const tr = el('tr');
      if (r.skipped !== undefined) {
        tr.append(el('td', {cls: 'skip-reason', text: 'Skipped: ' + r.skipped, attrs: {colspan: '12'}}));
      } else {
        const profit = profitOf(r);
        for (const text of [r.date, r.type, plain(r.buy_in), plain(r.cash_out), signed(profit), r.location,
          withUnit(r.hours, ' h'), plain(r.big_blind), isNum(r.field_size) ? String(r.field_size) : '—',
          r.game || '—', r.start_time || '—', plain(r.expenses)]) {
          tr.append(el('td', {text}));
        }
      }
      derived.append(tr);
    }

    const error = preview.plan_error;
    $('csv-map-error').textContent = error || '';
    show($('csv-map-error'), !!error);
    $('csv-map-counts').textContent = error ? '' :
      countText(preview.would_import) + ' of ' + countText(preview.row_count) + ' rows would import, ' + countText(preview.would_skip) + ' would be skipped';
    const skips = $('csv-map-skips');
    skips.replaceChildren();
    if (!error) for (const s of preview.skipped_rows || []) skips.append(el('li', {text: 'Row ' + s.row + ': ' + s.reason}));
    const known = error ? 0 : preview.duplicates || 0;
    $('csv-map-dups-text').textContent = known ? duplicatesText(known) : '';
    show($('csv-map-dups'), known > 0);
    $('csv-map-import').disabled = !!error || !preview.would_import;
  }

  // Another look at the file with the plan as the controls now say.
  async function recheck() {
    const mine = ++serial;
    const plan = planFromControls();
    $('csv-map-import').disabled = true;
    let preview;
    try { preview = await api.preview_csv(current.path, plan); } catch (err) {
      if (mine !== serial) return;
      $('csv-map-error').textContent = errorText(err);
      show($('csv-map-error'), true);
      return;
    }
    if (mine !== serial || !current) return;  // a newer look is on its way
    current.plan = plan;
    current.preview = preview;
    renderOutcome(preview);  // the columns and their selects stay as the user set them
  }

  function open(path, preview) {
    current = {path, preview, plan: preview.plan};
    $('csv-map-dollar').replaceChildren(el('option', {text: 'Choose which dollar…', attrs: {value: ''}}));
    $('csv-map-dups-choice').value = 'skip';
    $('csv-map-file').textContent = path + ' · ' + preview.row_count + ' rows';
    renderColumns(preview, preview.plan);
    renderOutcome(preview);
    openDialog(dialog, $('csv-map-date-order'));
  }

  // One field per column: choosing a field takes it away from any other column.
  $('csv-map-fields').addEventListener('change', (e) => {
    const changed = e.target;
    if (!(changed instanceof HTMLSelectElement)) return;
    for (const select of $('csv-map-fields').querySelectorAll('select')) {
      if (select !== changed && changed.value && clashes(select.value, changed.value)) select.value = '';
      fitSelect(select);
    }
    recheck();
  });
  for (const id of ['csv-map-date-order', 'csv-map-number-style', 'csv-map-type-constant', 'csv-map-dollar']) {
    $(id).addEventListener('change', recheck);
  }
  $('csv-map-types').addEventListener('change', recheck);
  dialog.addEventListener('close', () => { current = null; serial++; });

  $('csv-map-form').addEventListener('submit', async (e) => {
    e.preventDefault();
    if (!current) return;
    const {path} = current;
    const plan = planFromControls();
    const choice = $('csv-map-dups-choice').value;
    const result = await busy($('csv-map-import'), 'Importing…', () => tryWrite(() => api.import_csv_mapped(path, plan, choice)));
    if (result && result.ok) {
      closeDialog(dialog);
      report(result, choice);
    } else {
      showFailure('csv-map-error', result, 'The import failed.');
    }
  });

  // The menu entry: file, preview, then the usual import or the dialog.
  async function start() {
    toggleImportMenu(false);
    const outcome = await busy($('import-btn'), 'Importing…', async () => {
      try {
        const chosen = await api.choose_import_file('csv');
        if (!chosen || !chosen.ok) return {result: chosen};
        await readFieldChoices();
        return {path: chosen.path, preview: await api.preview_csv(chosen.path, null)};
      } catch (err) {
        return {result: {ok: false, error: errorText(err)}};
      }
    });
    if (!outcome.preview) report(outcome.result);
    else if (outcome.preview.own_layout) await importChosenFile('csv', outcome.path);
    else open(outcome.path, outcome.preview);
  }
  return {start};
})();
