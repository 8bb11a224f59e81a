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

  // A new session's wallet: the open wallet named like its location ("Stars"
  // for a session at Stars, in any letter case), else the wallet of the
  // session added last.
  let followsLocation = false;  // a new session whose wallet the player has not chosen
  const key = (text) => String(text || '').trim().toLowerCase();
  function walletForNew(open) {
    const here = key($('f-location').value);
    const named = here ? open.find((w) => key(w.name) === here) : undefined;
    if (named) return named.uuid;
    return open.some((w) => w.uuid === lastUsed) ? lastUsed : null;
  }
  // Fills the choice for `record` (null for a new session, see walletForNew).
  // A wallet the record names that is archived, or not on this computer yet,
  // stays chosen as an option of its own, so that saving the session keeps it.
  function fill(record) {
    const open = wallets.filter((w) => !w.archived);
    const stored = record ? record.wallet || null : walletForNew(open);
    followsLocation = !record;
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
  select.addEventListener('change', () => {
    followsLocation = false;
    showChosen();
  });
  // While the player has not chosen one, a new session's wallet follows its location.
  function followLocation() {
    if (!followsLocation) return;
    const chosen = walletForNew(wallets.filter((w) => !w.archived));
    select.value = chosen || '';
    showChosen();
  }
  $('f-location').addEventListener('input', followLocation);

  return {read, take, fill, nameOf, walletLine, followLocation};
})();
