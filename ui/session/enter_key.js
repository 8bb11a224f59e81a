// ---------- Enter in a field with suggestions ----------
// Location and Game offer suggestions (a datalist). A web view may spend the
// first Enter on closing that list; here Enter always closes it and saves the
// form when it is complete, and otherwise leaves the player in the form,
// without refusing what is still to be typed. The live timer's start needs
// nothing more than its type, so Enter there always starts.
function enterSavesWhenComplete(form, complete) {
  for (const input of form.querySelectorAll('input[list]')) {
    input.addEventListener('keydown', (e) => {
      if (e.key !== 'Enter' || e.isComposing || e.altKey || e.ctrlKey || e.metaKey || e.shiftKey) return;
      e.preventDefault();
      input.blur();  // closes the list of suggestions
      input.focus();
      if (complete()) form.requestSubmit();
    });
  }
}
enterSavesWhenComplete(sessionForm, () => ['f-date', 'f-buy-in', 'f-cash-out'].every((id) => $(id).value.trim() !== ''));
enterSavesWhenComplete($('live-form'), () => true);
