// ---------- dialogs: Escape closes, Enter submits, focus returns ----------
const returnFocus = new Map();
function openDialog(dialog, focusTarget) {
  returnFocus.set(dialog, document.activeElement);
  dialog.showModal();
  if (focusTarget) focusTarget.focus();
}
function closeDialog(dialog) { if (dialog.open) dialog.close(); }
for (const dialog of document.querySelectorAll('dialog')) {
  dialog.addEventListener('close', () => {
    const back = returnFocus.get(dialog);
    returnFocus.delete(dialog);
    if (back && back.isConnected && typeof back.focus === 'function') back.focus();
  });
  for (const b of dialog.querySelectorAll('[data-close]')) b.addEventListener('click', () => closeDialog(dialog));
}
