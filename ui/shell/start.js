// ---------- start ----------
// Opened outside the program (no bridge): say so instead of failing later.
if (!window.varnio) {
  $('load-error').textContent = 'This page needs the Varnio program to show your sessions.';
  show($('load-error'), true);
  return;
}
account.refreshStatus();
setInterval(() => { if (account.signedIn) account.render(); }, 30000);  // keep "2 min ago" current
syncFilterControls();
periods.load();
refresh();
live.read();
