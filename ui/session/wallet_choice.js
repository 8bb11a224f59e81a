// ---------- the session's wallet ----------
// The wallet that paid a session's buy-in and took its cash-out, chosen in
// the session dialog. The choice shows only while the log has a wallet to
// choose (or the session being edited names one), so a log without wallets
// keeps the dialog it always had. The wallets are read with the page's other
// reads (refresh) and again whenever the Bankroll view loads, so opening the
// dialog reads nothing and fills it at once.
const walletChoice = (() => {
  const select = $('f-wallet');
  const row = $('f-wallet-row');
  let wallets = [];          // get_wallets: the unarchived first, by name; archived ones too
  let lastUsed = null;       // the wallet of the session added last (get_wallets)
  let defaultWallet = null;  // where a session without a wallet counts (get_wallets)

  const find = (uuid) => wallets.find((w) => w.uuid === uuid);
  // What a session without a wallet is said to count in.
  function noneLabel() {
    const fallback = defaultWallet && find(defaultWallet);
    return fallback ? 'Default wallet (' + fallback.name + ')' : 'No wallet (unassigned)';
  }
  // A session's wallet for the list and other details: its name, "(archived)"
  // after it when archived, or a note that the wallet has not arrived here yet.
  // Empty for a session without one.
  function nameOf(uuid) {
    if (!uuid) return '';
    const wallet = find(uuid);
    if (!wallet) return 'Wallet not on this computer yet';
    return wallet.name + (wallet.archived ? ' (archived)' : '');
  }
  // The same as a line of a session's details ("Wallet: Stars").
  const walletLine = (uuid) => (uuid && find(uuid) ? 'Wallet: ' + nameOf(uuid) : nameOf(uuid));

  // Takes an answer of get_wallets; a missing one leaves what was known.
  function take(listed) {
    if (!listed || !Array.isArray(listed.wallets)) return;
    wallets = listed.wallets;
    lastUsed = listed.last_session_wallet || null;
    defaultWallet = listed.default_wallet || null;
  }
  // A failed read keeps what the last one gave (the Bankroll view shows its
  // own failure).
  async function read() {
    try {
      take(await api.get_wallets());
    } catch (e) {
      // The dialog then offers the wallets it last knew.
    }
  }

  // Fills the choice for `record` (null for a new session, which starts in
  // the wallet of the session added last). A wallet the record names that is
  // archived, or not on this computer yet, stays chosen as an option of its
  // own, so that saving the session keeps it.
  function fill(record) {
    const open = wallets.filter((w) => !w.archived);
    const stored = record ? record.wallet || null : open.some((w) => w.uuid === lastUsed) ? lastUsed : null;
    const option = (text, value) => el('option', {text, attrs: {value}});
    const options = [option(noneLabel(), ''), ...open.map((w) => option(w.name, w.uuid))];
    if (stored && !open.some((w) => w.uuid === stored)) options.push(option(nameOf(stored), stored));
    select.replaceChildren(...options);
    select.value = stored || '';
    showChosen();
    show(row, open.length > 0 || stored !== null);
  }
  // A long name is cut by the select: the whole of it on hover.
  function showChosen() {
    const chosen = select.options[select.selectedIndex];
    select.title = chosen ? chosen.text : '';
  }
  select.addEventListener('change', showChosen);

  return {read, take, fill, nameOf, walletLine};
})();
