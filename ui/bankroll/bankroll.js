// ---------- bankroll ----------
// The Bankroll view: a card per wallet and the total (get_balances), the
// balance over time with deposits and withdrawals marked (get_balance_series,
// reduced to the chart's width by the program), the ledger a page at a time
// (get_ledger_entries), and the dialogs that add and edit wallets and entries.
// While the ledger is empty and a bankroll is set by hand, the view offers
// to start the ledger with it as one opening deposit. Open wallets of one
// name (two devices each made one offline) say so on their cards, with
// "Merge" and "Rename".
const bankroll = (() => {
  const PAGE = 50;
  const KINDS = {deposit: 'Deposit', withdrawal: 'Withdrawal', transfer: 'Transfer', bonus: 'Bonus / rakeback',
    adjustment: 'Adjustment'};
  const WALLET_KINDS = {cash: 'Cash', online: 'Online', other: 'Other'};
  let wallets = [];
  let byUuid = new Map();
  let twinsOf = new Map();  // uuid -> the uuids of the open wallets of its name, itself included
  let balanceOf = new Map();  // uuid -> the wallet with its balance, as the cards show it
  let merging = null;
  let offset = 0;
  let total = 0;
  let settings = null;
  let editingWallet = null;
  let editingEntry = null;
  let serial = 0;

  const nameOf = (uuid) => (byUuid.has(uuid) ? byUuid.get(uuid).name : 'Unknown wallet');
  const withCurrency = (text, wallet) => (wallet && wallet.currency ? text + ' ' + wallet.currency : text);
  const listFilter = () => {
    const f = {};
    if ($('ledger-filter-wallet').value) f.wallet = $('ledger-filter-wallet').value;
    if ($('ledger-filter-kind').value) f.kind = $('ledger-filter-kind').value;
    return Object.keys(f).length ? f : null;
  };

  function fillKinds() {
    $('ledger-filter-kind').append(...Object.entries(KINDS).map(([value, label]) => el('option', {text: label, attrs: {value}})));
  }

  function card(title, balance, sub, cls, wallet) {
    const node = el(wallet ? 'button' : 'div', {cls: 'wallet-card ' + cls, attrs: wallet ? {type: 'button', 'data-wallet': wallet.uuid} : {}}, [
      el('h3', {text: title, title}),
      el('div', {cls: 'big num', text: wallet && wallet.currency_code ? signedIn(balance, wallet.currency_code) : withCurrency(signed(balance), wallet)}),
      el('div', {cls: 'sub', text: sub, title: sub}),
    ]);
    tone(node.querySelector('.big'), balance);
    // Too wide for the card: whole units or k/M, the exact balance on hover (fitted once in the page).
    if (isNum(balance)) fitted(node.querySelector('.big'), withCurrency(signed(balance), wallet), withCurrency(signedShort(balance), wallet));
    if (wallet) node.addEventListener('click', () => showEntriesOf(wallet));
    return node;
  }

  // A wallet's card shows its entries in the ledger below; the wallet itself
  // is edited from the "Edit wallet" button beside the ledger's wallet choice.
  function showEntriesOf(wallet) {
    $('ledger-filter-wallet').value = wallet.uuid;
    offset = 0;
    load();
    $('ledger-table').scrollIntoView({block: 'nearest'});
  }
  function showChosenWallet() {
    const chosen = $('ledger-filter-wallet').value;
    show($('ledger-edit-wallet'), !!chosen && byUuid.has(chosen));
    for (const node of $('ledger-cards').querySelectorAll('button[data-wallet], .wallet-card[data-wallet] .wallet-face')) {
      const uuid = node.dataset.wallet || node.parentNode.dataset.wallet;
      node.setAttribute('aria-pressed', String(uuid === chosen));
    }
  }

  // The card of a wallet that shares its name with another: its face opens
  // the wallet dialog as any card does, and a notice beside it (a button
  // holds no other button) offers to merge it into the other or rename it.
  function twinCard(wallet, sub, others) {
    const face = card(wallet.name, wallet.balance, sub, '', wallet);
    face.className = 'wallet-face';
    face.removeAttribute('data-wallet');  // the card carries it
    const names = others.map((u) => '"' + nameOf(u) + '"').join(', ');
    const merge = el('button', {cls: 'btn small twin-merge', text: 'Merge', attrs: {type: 'button'}});
    const rename = el('button', {cls: 'btn ghost small twin-rename', text: 'Rename', attrs: {type: 'button'}});
    merge.addEventListener('click', () => openMerge(wallet, others));
    rename.addEventListener('click', () => {
      openWallet(wallet);
      $('w-name').select();
    });
    const says = (others.length === 1 ? 'Same name as ' : 'Same name as each of ') + names + '.';
    const notice = el('div', {cls: 'twin-notice', attrs: {role: 'note'}}, [el('span', {text: says, title: says}), merge, rename]);
    return el('div', {cls: 'wallet-card twin', attrs: {'data-wallet': wallet.uuid}}, [face, notice]);
  }

  // Today's balances: entries dated later are left out and counted. A ledger
  // without entries is no bankroll yet: its total is the sessions' results.
  const ledgerEmpty = (b) => b.entries === 0 && !b.later_entries;
  function renderLater(b) {
    const entries = b.later_entries || 0, sessions = b.later_sessions || 0;
    const what = [entries ? grouped.format(entries) + (entries === 1 ? ' entry' : ' entries') : '',
      sessions ? grouped.format(sessions) + (sessions === 1 ? ' session' : ' sessions') : ''].filter(Boolean);
    $('ledger-later').textContent = what.length ? what.join(' and ') + (entries + sessions === 1 ? ' is' : ' are') +
      ' dated after today and not counted in these balances yet.' : '';
    show($('ledger-later'), what.length > 0);
  }
  function renderCards(b) {
    const wallets = b.wallets.length === 1 ? '1 wallet' : b.wallets.length + ' wallets';
    const cards = [ledgerEmpty(b) ? card('Results so far', b.total, 'Sessions, no ledger yet', 'total')
      : card('Total', b.total, wallets + ' · as of today', 'total')];
    for (const w of b.wallets) {
      const sub = [WALLET_KINDS[w.kind] || w.kind, w.archived ? 'archived' : '', b.default_wallet === w.uuid ? 'sessions' : '']
        .filter(Boolean).join(' · ');
      const others = (twinsOf.get(w.uuid) || []).filter((u) => u !== w.uuid);
      cards.push(others.length ? twinCard(w, sub, others) : card(w.name, w.balance, sub, w.archived ? 'archived' : '', w));
    }
    const u = b.unassigned || {};
    if (isNum(u.balance) && u.balance !== 0) cards.push(card('Unassigned', u.balance, 'Sessions without a wallet', ''));
    if (b.currency) worthLines(b, cards);
    $('ledger-cards').replaceChildren(...cards);
    refit($('ledger-cards'));
    showChosenWallet();
  }

  // A ledger in more than one currency: beside each wallet in another
  // currency its worth in the player's at the latest rate and the unrealised
  // exchange difference; on the total, the transfers' exchange result.
  function worthLines(b, cards) {
    const line = (node, text) => node.append(el('div', {cls: 'worth', text, title: text}));
    const total = cards[0];
    total.querySelector('.big').textContent = signedIn(b.total, b.currency);
    if (isNum(b.exchange_result) && b.exchange_result !== 0) line(total, 'Exchange result ' + signedIn(b.exchange_result, b.currency));
    for (const w of b.wallets) {
      const node = cards.find((c) => c.dataset && c.dataset.wallet === w.uuid);
      if (!node) continue;
      // A label that names no currency ("chips", a "$" of no one country) stays
      // the wallet's label; its money counts in the player's currency.
      if (w.currency_label_unread) line(node, '"' + w.currency + '" is no currency code: counted in ' + b.currency);
      if (!w.currency_code || w.currency_code === b.currency) continue;
      line(node, isNum(w.in_player_currency)
        ? '≈ ' + signedIn(w.in_player_currency, b.currency) + ' · unrealised ' + signedIn(w.unrealised, b.currency)
        : 'No rate of ' + w.currency_code + ' yet');
    }
  }

  // Drawn at the chart's own pixel width (the width the series was reduced
  // for), so that the marks stay round. The amount axis has round steps and
  // room for its widest label; the date axis names the day of a handful of
  // points spread along it, the first and the last among them.
  function renderChart(series, columns) {
    const width = columns, height = 220, FONT = 12;
    const points = series.points || [];
    const root = svg('svg', {viewBox: `0 0 ${width} ${height}`, role: 'img', 'aria-label': 'Balance over time'});
    $('ledger-chart-caption').textContent = series.count ? grouped.format(series.count) + (series.count === 1 ? ' day' : ' days') : '';
    if (!points.length) {
      $('ledger-chart').replaceChildren(el('div', {cls: 'empty muted', text: 'The balance shows here once the ledger or the log has something in it.'}));
      return;
    }
    const values = points.map((p) => p.balance);
    const axis = amountAxis(Math.min(...values), Math.max(...values), 4, FONT);
    const pad = {l: axis.room + 14, r: 10, t: 12, b: 26};
    const span = axis.hi - axis.lo || 1;
    const last = Math.max(1, series.count - 1);
    const x = (p) => pad.l + (p.index / last) * (width - pad.l - pad.r);
    const y = (v) => pad.t + ((axis.hi - v) / span) * (height - pad.t - pad.b);
    axis.ticks.forEach((t, i) => {
      root.append(svg('text', {class: 'ledger-axis', x: pad.l - 8, y: y(t) + 4, 'text-anchor': 'end', fill: '#7D8BA7', 'font-size': FONT},
        axis.labels[i]));
      root.append(svg('line', {x1: pad.l, x2: width - pad.r, y1: y(t), y2: y(t), stroke: t === 0 ? '#7D8BA7' : '#1C2942',
        'stroke-dasharray': t === 0 ? '4 4' : ''}));
    });
    const slots = Math.max(1, Math.min(points.length, Math.floor((width - pad.l - pad.r) / 120) + 1));
    const dated = [...new Set(Array.from({length: slots}, (_, k) => (slots === 1 ? 0 : Math.round((k * (points.length - 1)) / (slots - 1)))))];
    // Each label's extent, by its anchor; one that would touch its neighbour
    // (the last, which ends at the right edge, comes first) is left out.
    const extent = (k) => {
      const w = textWidth(shortDate(points[k].date), FONT), at = x(points[k]);
      return k === 0 ? [at, at + w] : k === points.length - 1 ? [at - w, at] : [at - w / 2, at + w / 2];
    };
    const lastLeft = dated.length > 1 ? extent(dated[dated.length - 1])[0] : Infinity;
    let right = -Infinity;
    for (const k of dated) {
      const [from, to] = extent(k);
      const isLast = k === dated[dated.length - 1];
      if (from < right + 10 || (!isLast && to > lastLeft - 10)) continue;
      right = to;
      const anchor = k === 0 ? 'start' : k === points.length - 1 ? 'end' : 'middle';
      root.append(svg('text', {class: 'ledger-date', x: x(points[k]), y: height - 7, 'text-anchor': anchor, fill: '#7D8BA7',
        'font-size': FONT}, shortDate(points[k].date)));
    }
    root.append(svg('polyline', {points: points.map((p) => x(p) + ',' + y(p.balance)).join(' '), fill: 'none', stroke: '#4C8DFF',
      'stroke-width': 2}));
    for (const p of points) {
      if (p.deposits > 0) root.append(svg('circle', {class: 'mark-deposit', cx: x(p), cy: y(p.balance), r: 4, fill: '#2FBF84'}));
      if (p.withdrawals > 0) root.append(svg('circle', {class: 'mark-withdrawal', cx: x(p), cy: y(p.balance), r: 4, fill: '#E5534B'}));
    }
    $('ledger-chart').replaceChildren(root);
  }

  function entryAmount(e) {
    if (e.kind === 'withdrawal') return [signed(-e.amount), -e.amount];
    if (e.kind === 'transfer') return [plain(e.amount), null];
    return [signed(e.amount), e.amount];
  }

  function renderList(page) {
    total = page.total;
    const rows = page.entries.map((e) => {
      const [text, value] = entryAmount(e);
      const where = e.kind === 'transfer' ? nameOf(e.wallet) + ' → ' + nameOf(e.to_wallet) : nameOf(e.wallet);
      const amountCell = el('td', {cls: 'r num', text: withCurrency(text, byUuid.get(e.wallet))});
      tone(amountCell, value);
      const row = el('tr', {attrs: {'data-entry': e.uuid}}, [el('td', {text: shortDate(e.date)}), el('td', {text: KINDS[e.kind] || e.kind}),
        el('td', {text: where, title: where}), el('td', {text: e.note || '', title: e.note || ''}), amountCell]);
      row.addEventListener('click', () => openEntry(e));
      return row;
    });
    $('ledger-table').querySelector('tbody').replaceChildren(...rows);
    show($('ledger-empty'), total === 0);
    const end = Math.min(total, offset + page.entries.length);
    $('ledger-range').textContent = total ? grouped.format(offset + 1) + '–' + grouped.format(end) + ' of ' + grouped.format(total) : '';
    $('ledger-prev').disabled = offset === 0;
    $('ledger-next').disabled = end >= total;
    if (page.unreadable) $('ledger-range').textContent += ' · ' + page.unreadable_message;
  }

  function renderChoices(b) {
    const options = (select, list, first) => {
      const keep = select.value;
      select.replaceChildren(...(first ? [el('option', {text: first, attrs: {value: ''}})] : []),
        ...list.map((w) => el('option', {text: w.name + (w.archived ? ' (archived)' : ''), attrs: {value: w.uuid}})));
      if ([...select.options].some((o) => o.value === keep)) select.value = keep;
    };
    options($('ledger-filter-wallet'), wallets, 'All wallets');
    options($('ledger-default'), wallets, 'No wallet (unassigned)');
    $('ledger-default').value = b.default_wallet || '';
  }

  function renderStart(b) {
    const hand = settings && isNum(settings.bankroll) && settings.bankroll > 0 ? settings.bankroll : null;
    const offer = b.entries === 0 && hand !== null;
    show($('ledger-start'), offer);
    if (offer) {
      $('ledger-start-text').textContent = 'Start the ledger with your bankroll of ' + plain(hand) +
        (settings.bankroll_updated ? ' set on ' + settings.bankroll_updated : '') + ': one opening deposit.';
    }
  }

  async function load() {
    const mine = ++serial;
    const columns = Math.max(1, Math.round($('ledger-chart').clientWidth || 800));
    try {
      const [w, b, series, s, page] = await Promise.all([api.get_wallets(), api.get_balances(today()),
        api.get_balance_series(null, columns), api.get_settings(), api.get_ledger_entries(listFilter(), offset, PAGE)]);
      if (mine !== serial) return;
      wallets = w.wallets;
      byUuid = new Map(wallets.map((x) => [x.uuid, x]));
      twinsOf = new Map((w.twins || []).flatMap((group) => group.map((u) => [u, group])));
      balanceOf = new Map(b.wallets.map((x) => [x.uuid, x]));
      walletChoice.take(w);  // the session dialog offers the wallets as they are now
      settings = s;
      renderBankroll(s, b);  // the Overview's card follows the ledger
      show($('ledger-error'), false);
      renderChoices(b);
      renderCards(b);
      renderLater(b);
      renderChart(series, columns);
      renderList(page);
      renderStart(b);
    } catch (e) {
      if (mine !== serial) return;
      $('ledger-error').textContent = 'The ledger could not be loaded: ' + errorText(e);
      show($('ledger-error'), true);
    }
  }

  // ----- the wallet dialog -----
  function openWallet(wallet) {
    editingWallet = wallet || null;
    $('wallet-title').textContent = wallet ? 'Edit wallet' : 'Add wallet';
    $('w-name').value = wallet ? wallet.name : '';
    $('w-kind').value = wallet ? wallet.kind : 'online';
    $('w-currency').value = wallet && wallet.currency ? wallet.currency : '';
    $('w-archived').checked = Boolean(wallet && wallet.archived);
    show($('w-archived-row'), Boolean(wallet));
    show($('wallet-delete'), Boolean(wallet));
    show($('wallet-history'), Boolean(wallet));
    show($('wallet-error'), false);
    openDialog($('wallet-dialog'), $('w-name'));
  }
  $('wallet-form').addEventListener('submit', async (e) => {
    e.preventDefault();
    const fields = {name: $('w-name').value, kind: $('w-kind').value, currency: $('w-currency').value || null,
      archived: $('w-archived').checked};
    const result = await busy($('wallet-save'), 'Saving…', () => tryWrite(() => (editingWallet
      ? api.update_wallet(editingWallet.uuid, fields) : api.add_wallet(fields))));
    if (!result || !result.ok) return showFailure('wallet-error', result, 'The wallet could not be saved.');
    closeDialog($('wallet-dialog'));
    toast(editingWallet ? 'Wallet saved' : 'Wallet added');
    if (editingWallet) recordHistory.edited('wallets', editingWallet.uuid);
    load();
  });
  $('wallet-delete').addEventListener('click', async () => {
    const result = await tryWrite(() => api.delete_wallet(editingWallet.uuid));
    if (!result || !result.ok) return showFailure('wallet-error', result, 'The wallet could not be deleted.');
    closeDialog($('wallet-dialog'));
    recordHistory.deleted('wallets', editingWallet.uuid, 'Wallet deleted');
    load();
  });

  // ----- merging a wallet into one of its name -----
  function openMerge(wallet, others) {
    merging = wallet;
    $('merge-text').textContent = 'Every entry and session of "' + wallet.name + '" (' + signed(wallet.balance) +
      ') moves into the wallet chosen here, and "' + wallet.name + '" is deleted. The total stays as it is.';
    // The names are alike, so each choice says what tells it apart.
    $('merge-into').replaceChildren(...others.map((u) => {
      const other = balanceOf.get(u) || byUuid.get(u) || {name: nameOf(u)};
      const text = [other.name, WALLET_KINDS[other.kind] || other.kind, isNum(other.balance) ? signed(other.balance) : '']
        .filter(Boolean).join(' · ');
      return el('option', {text, attrs: {value: u}});
    }));
    show($('merge-error'), false);
    openDialog($('merge-dialog'), $('merge-into'));
  }
  $('merge-form').addEventListener('submit', async (e) => {
    e.preventDefault();
    const into = $('merge-into').value;
    const result = await busy($('merge-save'), 'Merging…', () => tryWrite(() => api.merge_wallets(merging.uuid, into)));
    if (!result || !result.ok) return showFailure('merge-error', result, 'The wallets could not be merged.');
    closeDialog($('merge-dialog'));
    const moved = result.entries + result.sessions;
    toast('Wallets merged: ' + grouped.format(moved) + (moved === 1 ? ' record moved' : ' records moved'));
    load();
  });

  // ----- the entry dialog -----
  function walletOptions(select, chosen) {
    const open = wallets.filter((w) => !w.archived || w.uuid === chosen);
    select.replaceChildren(...open.map((w) => el('option', {text: w.name, attrs: {value: w.uuid}})));
    if (chosen) select.value = chosen;
  }
  function kindChanged() {
    const transfer = $('e-kind').value === 'transfer';
    show($('e-to-row'), transfer);
    $('e-wallet-label').textContent = transfer ? 'From wallet' : 'Wallet';
    if (transfer && $('e-to-wallet').value === $('e-wallet').value) {
      const other = [...$('e-to-wallet').options].find((o) => o.value !== $('e-wallet').value);
      if (other) $('e-to-wallet').value = other.value;
    }
  }
  function openEntry(entry) {
    if (!entry && !wallets.some((w) => !w.archived)) {
      toast('Add a wallet first', 'error');
      return openWallet(null);
    }
    editingEntry = entry || null;
    $('entry-title').textContent = entry ? 'Edit entry' : 'Add entry';
    $('e-kind').value = entry ? entry.kind : 'deposit';
    $('e-date').value = entry ? entry.date : today();
    walletOptions($('e-wallet'), entry ? entry.wallet : null);
    walletOptions($('e-to-wallet'), entry ? entry.to_wallet : null);
    $('e-amount').value = entry ? String(entry.amount) : '';
    $('e-note').value = entry && entry.note ? entry.note : '';
    kindChanged();
    show($('entry-delete'), Boolean(entry));
    show($('entry-history'), Boolean(entry));
    show($('entry-error'), false);
    show($('entry-delete-ask'), false);
    showEntryWarnings();
    openDialog($('entry-dialog'), $('e-amount'));
  }
  $('e-kind').addEventListener('change', kindChanged);
  const entryFields = () => {
    const transfer = $('e-kind').value === 'transfer';
    return {kind: $('e-kind').value, date: $('e-date').value.trim(), wallet: $('e-wallet').value,
      to_wallet: transfer ? $('e-to-wallet').value : null, amount: $('e-amount').value, note: $('e-note').value || null};
  };
  // What an entry moves in a wallet, from its fields (+ in, − out).
  function change(fields, wallet, amount) {
    if (fields.kind === 'transfer') return (fields.to_wallet === wallet ? amount : 0) - (fields.wallet === wallet ? amount : 0);
    if (fields.wallet !== wallet) return 0;
    return fields.kind === 'withdrawal' ? -amount : amount;
  }
  // Possible but unlikely, said before saving and saved when the player goes
  // on: a date after today (not in today's balances), a wallet left below zero.
  function entryWarnings(fields) {
    // How a typed amount that could be misread reads ("Read as 1, not 1,000.").
    const reading = amountReadings.notes({amount: fields.amount}).amount;
    const warnings = reading ? [reading] : [];
    if (/^\d{4}-\d{1,2}-\d{1,2}$/.test(fields.date) && isoDate(fields.date) > today())
      warnings.push('This entry is dated after today: it counts from ' + fields.date + ', not in today\'s balances.');
    const amount = enteredAmount(fields.amount);
    const moved = isNum(amount) ? change(fields, fields.wallet, amount) : 0;
    if (moved < 0 && (!isoDate(fields.date) || isoDate(fields.date) <= today())) {
      const wallet = balanceOf.get(fields.wallet);
      let held = wallet ? wallet.balance : 0;
      // An edited entry is already in today's balance: it is taken out first.
      if (editingEntry && isoDate(editingEntry.date) <= today()) held -= change(editingEntry, fields.wallet, editingEntry.amount);
      const left = held + moved;
      if (left < 0) warnings.push('This leaves ' + nameOf(fields.wallet) + ' at ' + withCurrency(signed(left), wallet) +
        ': it holds ' + withCurrency(plain(held), wallet) + ' today.');
    }
    return warnings;
  }
  // "2024-5-1" as "2024-05-01", so that dates compare as text.
  function isoDate(text) {
    const m = /^(\d{4})-(\d{1,2})-(\d{1,2})$/.exec(text);
    return m ? m[1] + '-' + m[2].padStart(2, '0') + '-' + m[3].padStart(2, '0') : '';
  }
  function showEntryWarnings() {
    const warnings = entryWarnings(entryFields());
    $('entry-warn').replaceChildren(...warnings.map((text) => el('p', {text})));
    show($('entry-warn'), warnings.length > 0);
    $('entry-save').textContent = warnings.length ? 'Save anyway' : 'Save';
  }
  amountReadings.onRead(() => { if ($('entry-dialog').open) showEntryWarnings(); });
  // A change of any field: the refusal was for the old values.
  for (const type of ['input', 'change']) {
    $('entry-form').addEventListener(type, () => {
      show($('entry-error'), false);
      showEntryWarnings();
    });
  }
  $('entry-form').addEventListener('submit', async (e) => {
    e.preventDefault();
    const fields = entryFields();
    const result = await busy($('entry-save'), 'Saving…', () => tryWrite(() => (editingEntry
      ? api.update_ledger_entry(editingEntry.uuid, fields) : api.add_ledger_entry(fields))));
    if (!result || !result.ok) return showFailure('entry-error', result, 'The entry could not be saved.');
    closeDialog($('entry-dialog'));
    toast(editingEntry ? 'Entry saved' : 'Entry added');
    if (editingEntry) recordHistory.edited('ledger_entries', editingEntry.uuid);
    load();
  });
  // Delete asks first, as a session's does; keeping it is the default.
  $('entry-delete').addEventListener('click', () => {
    const e = editingEntry;
    const [text] = entryAmount(e);
    $('entry-delete-text').textContent = 'Delete this entry? ' + [shortDate(e.date), KINDS[e.kind] || e.kind,
      withCurrency(text, byUuid.get(e.wallet)), nameOf(e.wallet)].join(' · ');
    show($('entry-delete-ask'), true);
    $('entry-delete-keep').focus();
  });
  $('entry-delete-keep').addEventListener('click', () => {
    show($('entry-delete-ask'), false);
    $('entry-delete').focus();
  });
  $('entry-delete-go').addEventListener('click', async () => {
    show($('entry-delete-ask'), false);
    const result = await tryWrite(() => api.delete_ledger_entry(editingEntry.uuid));
    if (!result || !result.ok) return showFailure('entry-error', result, 'The entry could not be deleted.');
    closeDialog($('entry-dialog'));
    recordHistory.deleted('ledger_entries', editingEntry.uuid, 'Entry deleted');
    load();
  });

  // ----- the opening deposit from the hand-set bankroll -----
  $('ledger-start-go').addEventListener('click', () => busy($('ledger-start-go'), 'Starting…', async () => {
    let wallet = wallets.find((w) => !w.archived);
    if (!wallet) {
      const made = await tryWrite(() => api.add_wallet({name: 'Bankroll', kind: 'other'}));
      if (!made || !made.ok) return toast(failureText(made, 'The ledger could not be started.'), 'error');
      wallet = made.wallet;
    }
    const entry = await tryWrite(() => api.add_ledger_entry({kind: 'deposit', amount: settings.bankroll, wallet: wallet.uuid,
      date: settings.bankroll_updated || today(), note: 'Opening bankroll'}));
    if (!entry || !entry.ok) return toast(failureText(entry, 'The ledger could not be started.'), 'error');
    if (!$('ledger-default').value) await tryWrite(() => api.set_default_wallet(wallet.uuid));
    toast('Ledger started');
    load();
  }));

  $('ledger-default').addEventListener('change', async () => {
    const result = await tryWrite(() => api.set_default_wallet($('ledger-default').value || null));
    if (!result || !result.ok) toast(failureText(result, 'The wallet could not be chosen.'), 'error');
    load();
  });
  for (const id of ['ledger-filter-wallet', 'ledger-filter-kind'])
    $(id).addEventListener('change', () => { offset = 0; load(); });
  $('ledger-edit-wallet').addEventListener('click', () => {
    const wallet = byUuid.get($('ledger-filter-wallet').value);
    if (wallet) openWallet(wallet);
  });
  $('ledger-prev').addEventListener('click', () => { offset = Math.max(0, offset - PAGE); load(); });
  $('ledger-next').addEventListener('click', () => { if (offset + PAGE < total) { offset += PAGE; load(); } });
  // ----- the ledger's own CSV file -----
  $('ledger-export').addEventListener('click', async () => {
    const result = await busy($('ledger-export'), 'Exporting…', () => tryWrite(() => api.export_ledger_csv('varnio_ledger.csv')));
    if (!result || result.cancelled) return;
    if (result.ok) toast('Exported ' + grouped.format(result.count) + (result.count === 1 ? ' entry to ' : ' entries to ') + result.path);
    else toast('Export failed: ' + failureText(result, 'unknown error'), 'error');
  });
  $('ledger-import').addEventListener('click', () => busy($('ledger-import'), 'Importing…', async () => {
    const chosen = await tryWrite(() => api.choose_import_file('csv'));
    if (!chosen || chosen.cancelled) return;
    const result = chosen.ok ? await tryWrite(() => api.import_ledger_csv(chosen.path)) : chosen;
    if (!result.ok) return toast('Import failed: ' + failureText(result, 'unknown error'), 'error');
    let text = 'Imported ' + grouped.format(result.imported) + (result.imported === 1 ? ' entry' : ' entries');
    if (result.wallets_created) text += ', ' + result.wallets_created + ' new wallet' + (result.wallets_created === 1 ? '' : 's');
    if (result.skipped) text += '; skipped ' + result.skipped + ' (line ' + result.errors[0].line + ': ' + result.errors[0].error + ')';
    const known = result.duplicates || 0;  // rows already in the ledger, left out
    if (known) text += ' · ' + grouped.format(known) + (known === 1 ? ' was' : ' were') + ' already in the ledger, left out';
    toast(text, result.skipped ? 'error' : 'ok');
    load();
  }));
  $('wallet-add').addEventListener('click', () => openWallet(null));
  $('entry-add').addEventListener('click', () => openEntry(null));
  $('wallet-history').addEventListener('click', () => recordHistory.open('wallets', editingWallet.uuid));
  $('entry-history').addEventListener('click', () => recordHistory.open('ledger_entries', editingEntry.uuid));

  fillKinds();
  new ResizeObserver(() => refit($('ledger-cards'))).observe($('ledger-cards'));
  views.onShow('bankroll', load);
  return {load};
})();
