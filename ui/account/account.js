// ---------- account and sync ----------
const SYNC_PROGRESS_EVERY_MS = 1000;
const account = {
  signedIn: false,
  email: null,
  mode: 'sign-in',   // or 'sign-up'
  codeEmail: null,   // set while a code is awaited
  danger: null,      // 'data' or 'account' while a deletion is being confirmed
  lastSync: null,
  pollTimer: null,
  watchTimer: null,

  async refreshStatus() {
    try {
      const status = await api.sync_status();
      this.apply(status);
    } catch (e) {
      this.renderPill('Account unavailable', 'bad');
      $('account-pill').title = errorText(e);
    }
  },
  apply(status) {
    const before = this.lastSync;
    this.signedIn = !!(status && status.signed_in);
    this.email = status && status.email ? String(status.email) : null;
    this.lastSync = status && status.last_sync ? String(status.last_sync) : null;
    this.pending = status && isNum(status.pending) ? status.pending : null;
    this.refused = status && isNum(status.refused) ? status.refused : 0;
    this.refusedMessage = status && status.refused_message ? String(status.refused_message) : '';
    this.unreadable = status && isNum(status.unreadable) ? status.unreadable : 0;
    this.unreadableMessage = status && status.unreadable_message ? String(status.unreadable_message) : '';
    this.watermarkNote = status && status.watermark_note ? String(status.watermark_note) : '';
    this.render();
    recordHistory.renderLostEdits(status);
    // A background cycle may have pulled records: show them.
    if (before && this.lastSync && before !== this.lastSync) refresh();
    this.schedule();
  },
  // The program starts a cycle at sign-in and when a code is verified: the
  // status is read every second until that cycle has ended (its time of
  // success changes), for at most 30 s, so that "never · 600 pending" does
  // not stay until the calm poll comes round. A cycle that fails leaves the
  // time as it was: the watch then ends at its limit.
  watchCycle() {
    clearInterval(this.watchTimer);
    const from = this.lastSync;
    let reads = 0;
    this.watchTimer = setInterval(async () => {
      await this.refreshStatus();
      const ended = this.lastSync !== from;
      if (ended) refresh();  // the cycle may have pulled records
      if (ended || ++reads >= 30 || !this.signedIn) { clearInterval(this.watchTimer); this.watchTimer = null; }
    }, 1000);
  },
  schedule() {
    // A calm poll while signed in; background cycles report nothing else.
    if (this.signedIn && !this.pollTimer) this.pollTimer = setInterval(() => this.refreshStatus(), 30000);
    if (!this.signedIn && this.pollTimer) { clearInterval(this.pollTimer); this.pollTimer = null; }
  },
  renderPill(text, dotKind) {
    $('account-who').textContent = text;
    $('account-dot').className = 'dot' + (dotKind ? ' ' + dotKind : '');
  },
  render() {
    if (this.signedIn) {
      const parts = [this.email || 'Signed in'];
      parts.push(this.lastSync ? 'synced ' + relative(this.lastSync) : 'not synced yet');
      if (this.pending) parts.push(this.pending + ' pending');
      this.renderPill(parts.join(' · '), this.pending ? 'warn' : 'ok');
      $('account-pill').title = this.lastSync ? 'Last sync ' + exact(this.lastSync) : '';
    } else {
      this.renderPill('Sign in to sync', '');
      $('account-pill').title = '';
    }
    show($('acct-in'), this.signedIn);
    show($('acct-out'), !this.signedIn && !this.codeEmail);
    show($('acct-code'), !this.signedIn && !!this.codeEmail);
    $('acct-email').textContent = this.email || '';
    const last = $('acct-last-sync');
    last.textContent = this.lastSync ? relative(this.lastSync) : 'never';
    last.title = this.lastSync ? exact(this.lastSync) : '';
    $('acct-pending').textContent = isNum(this.pending) ? (this.pending === 0 ? 'all changes synced' : this.pending + (this.pending === 1 ? ' change pending' : ' changes pending')) : '';
    // Sessions the server refused stay pending; its reason is shown as text.
    show($('acct-refused'), this.refused > 0);
    $('acct-refused').textContent = this.refused > 0
      ? this.refused + (this.refused === 1 ? ' session could not be synced: ' : ' sessions could not be synced: ') + this.refusedMessage
      : '';
    // Sessions on the server that this computer did not take, and why.
    show($('acct-unreadable'), this.unreadable > 0);
    $('acct-unreadable').textContent = this.unreadable > 0
      ? this.unreadable + (this.unreadable === 1 ? ' session from the server was not taken. ' : ' sessions from the server were not taken. ') + this.unreadableMessage
      : '';
    show($('acct-watermark'), !!this.watermarkNote);
    $('acct-watermark').textContent = this.watermarkNote;
    $('code-email').textContent = this.codeEmail || '';
    $('cred-submit').textContent = this.mode === 'sign-up' ? 'Create account' : 'Sign in';
    $('tab-sign-in').setAttribute('aria-pressed', String(this.mode === 'sign-in'));
    $('tab-sign-up').setAttribute('aria-pressed', String(this.mode === 'sign-up'));
    $('cred-password').autocomplete = this.mode === 'sign-up' ? 'new-password' : 'current-password';
  },
};
function relative(iso) {
  const then = Date.parse(iso);
  if (!Number.isFinite(then)) return String(iso);
  const s = Math.max(0, Math.round((Date.now() - then) / 1000));
  if (s < 45) return 'just now';
  const m = Math.round(s / 60);
  if (m < 60) return m + ' min ago';
  const h = Math.round(m / 60);
  if (h < 24) return h + ' h ago';
  const d = Math.round(h / 24);
  return d + (d === 1 ? ' day ago' : ' days ago');
}
const exact = (iso) => stampText(iso, true);
function acctMessage(text, ok = false) {
  show($('acct-error'), !!text && !ok);
  show($('acct-ok'), !!text && ok);
  $(ok ? 'acct-ok' : 'acct-error').textContent = text || '';
}
async function accountCall(button, label, work) {
  acctMessage('');
  return busy(button, label, () => tryWrite(work));
}
function showOwnerGuard(message) {
  const box = $('owner-guard');
  $('owner-guard-text').textContent = message;
  $('owner-guard-email').textContent = account.email || 'this account';
  $('reset-device').textContent = 'Use this device for ' + (account.email || 'this account');
  show(box, true);
}

$('account-pill').addEventListener('click', () => {
  acctMessage('');
  show($('owner-guard'), false);
  closeDanger();
  account.render();
  openDialog($('account-dialog'), account.signedIn ? $('sync-now') : account.codeEmail ? $('code-input') : $('cred-email'));
});
$('tab-sign-in').addEventListener('click', () => { account.mode = 'sign-in'; acctMessage(''); account.render(); });
$('tab-sign-up').addEventListener('click', () => { account.mode = 'sign-up'; acctMessage(''); account.render(); });
$('cred-form').addEventListener('submit', async (e) => {
  e.preventDefault();
  const email = $('cred-email').value, password = $('cred-password').value;
  const signUp = account.mode === 'sign-up';
  const result = await accountCall($('cred-submit'), signUp ? 'Creating…' : 'Signing in…',
    () => (signUp ? api.auth_sign_up(email, password) : api.auth_sign_in(email, password)));
  if (result && result.needs_code) {
    account.codeEmail = String(result.email || email.trim());
    $('code-input').value = '';
    account.render();
    acctMessage(result.ok ? '' : result.error || '');
    $('code-input').focus();
  } else if (result && result.ok) {
    $('cred-password').value = '';
    account.apply(result);
    await account.refreshStatus();
    account.watchCycle();
    acctMessage(signUp ? 'Account created — you are signed in.' : 'Signed in.', true);
    $('sync-now').focus();
  } else {
    // The address has an account already: offer the sign-in form for it.
    if (result && result.existing_account) { account.mode = 'sign-in'; account.render(); }
    acctMessage(failureText(result, 'That did not work.'));
  }
});
$('code-form').addEventListener('submit', async (e) => {
  e.preventDefault();
  const result = await accountCall($('code-submit'), 'Verifying…', () => api.auth_verify_code(account.codeEmail, $('code-input').value));
  if (result && result.ok) {
    account.codeEmail = null;
    $('cred-password').value = '';
    account.apply(result);
    await account.refreshStatus();
    account.watchCycle();
    acctMessage('Verified — you are signed in.', true);
    $('sync-now').focus();
  } else {
    acctMessage(failureText(result, 'The code was not accepted.'));
  }
});
$('code-resend').addEventListener('click', async () => {
  const result = await accountCall($('code-resend'), 'Sending…', () => api.auth_resend_code(account.codeEmail));
  if (result && result.ok) acctMessage('A new code is on its way.', true);
  else acctMessage(failureText(result, 'The code could not be sent.'));
});
$('code-back').addEventListener('click', () => { account.codeEmail = null; acctMessage(''); account.render(); $('cred-email').focus(); });
$('sign-out').addEventListener('click', async () => {
  const result = await accountCall($('sign-out'), 'Signing out…', () => api.auth_sign_out());
  show($('owner-guard'), false);
  closeDanger();
  if (result && result.ok) {
    account.apply(result);
    await account.refreshStatus();
    acctMessage('Signed out. Your sessions stay on this computer.', true);
    $('cred-email').focus();
  } else {
    acctMessage(failureText(result, 'Sign-out failed.'));
  }
});
$('sync-now').addEventListener('click', async () => {
  show($('owner-guard'), false);
  // A first sync of a large log takes a while: what has come so far is shown
  // while it runs.
  const progress = setInterval(async () => {
    try {
      const now = await api.get_sync_progress();
      if (!now || !now.running || !(now.pulled > 0)) return;
      const of = isNum(now.about) ? ' of about ' + grouped.format(now.about) : '';
      acctMessage('Syncing: ' + grouped.format(now.pulled) + of + ' received so far…', true);
    } catch { /* the answer of sync_now says what went wrong */ }
  }, SYNC_PROGRESS_EVERY_MS);
  let result;
  try {
    result = await accountCall($('sync-now'), 'Syncing…', () => api.sync_now());
  } finally {
    clearInterval(progress);
  }
  if (result && result.ok && result.skipped) {
    acctMessage('Not synced: ' + (result.reason || 'skipped') + '.');
  } else if (result && result.ok) {
    acctMessage('Synced: ' + result.pulled + ' received, ' + result.pushed + ' sent' + (result.conflicts ? ', ' + result.conflicts + ' settled by newest edit' : '') + '.', true);
  } else {
    const message = failureText(result, 'Sync failed.');
    acctMessage(message);
    if (result && result.code === 'other_owner') showOwnerGuard(message);
  }
  if (result && 'signed_in' in result) account.apply(result);
  await account.refreshStatus();
  refresh();
});
$('reset-device').addEventListener('click', async () => {
  const result = await accountCall($('reset-device'), 'Resetting…', () => api.reset_device());
  if (result && result.ok) {
    show($('owner-guard'), false);
    acctMessage('This device now belongs to ' + (account.email || 'this account') + '. Sync to download its sessions.', true);
    refresh();
    await account.refreshStatus();
    $('sync-now').focus();
  } else {
    acctMessage(failureText(result, 'The device could not be reset.'));
  }
});
function openDanger(kind) {
  account.danger = kind;
  $('danger-text').textContent = kind === 'data'
    ? 'This erases every session of ' + (account.email || 'your account') + ' on the server. The account stays. You will be signed out, and the sessions on this computer are erased too when they belong to this account (a safety copy is kept).'
    : 'This deletes the account ' + (account.email || '') + ' and all its data on the server. You will be signed out, and the sessions on this computer are erased too when they belong to this account (a safety copy is kept).';
  $('danger-confirm').textContent = kind === 'data' ? 'Delete server data' : 'Delete account';
  $('danger-input').value = '';
  $('danger-confirm').disabled = true;
  show($('danger-form'), true);
  $('danger-input').focus();
}
function closeDanger() { account.danger = null; show($('danger-form'), false); }
$('delete-data').addEventListener('click', () => openDanger('data'));
$('delete-account').addEventListener('click', () => openDanger('account'));
$('danger-cancel').addEventListener('click', closeDanger);
$('danger-input').addEventListener('input', () => { $('danger-confirm').disabled = $('danger-input').value.trim() !== 'DELETE'; });
$('danger-form').addEventListener('submit', async (e) => {
  e.preventDefault();
  if ($('danger-input').value.trim() !== 'DELETE' || !account.danger) return;
  const kind = account.danger;
  const result = await accountCall($('danger-confirm'), 'Deleting…', () => (kind === 'data' ? api.auth_delete_data() : api.auth_delete_account()));
  if (result && result.ok) {
    closeDanger();
    const what = kind === 'data' ? 'Your server data was deleted.' : 'Your account was deleted.';
    acctMessage(result.kept_local
      ? what + ' The sessions on this computer belong to another account, so they were kept.'
      : what + ' The sessions on this computer were erased (a safety copy was kept).', true);
    await account.refreshStatus();
    refresh();
  } else {
    acctMessage(failureText(result, 'Nothing was deleted.'));
  }
});
