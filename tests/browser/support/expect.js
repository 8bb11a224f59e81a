// Waiting checks on the page: each waits (Playwright polling, no sleeps)
// until the condition holds and fails with what the page showed instead.
'use strict';
const TIMEOUT = 5000;

async function text(page, selector, expected, timeout = TIMEOUT) {
  try {
    await page.waitForFunction(([s, t]) => {
      const node = document.querySelector(s);
      return node !== null && node.textContent.trim() === t;
    }, [selector, expected], {timeout});
  } catch (e) {
    const actual = await page.evaluate((s) => document.querySelector(s)?.textContent.trim(), selector);
    throw new Error(`${selector}: expected "${expected}", page shows "${actual}"`);
  }
}

async function count(page, selector, expected) {
  try {
    await page.waitForFunction(([s, n]) => document.querySelectorAll(s).length === n, [selector, expected], {timeout: TIMEOUT});
  } catch (e) {
    const actual = await page.evaluate((s) => document.querySelectorAll(s).length, selector);
    throw new Error(`${selector}: expected ${expected} elements, page has ${actual}`);
  }
}

async function visible(page, selector, shown = true, timeout = TIMEOUT) {
  await page.locator(selector).first().waitFor({state: shown ? 'visible' : 'hidden', timeout});
}

// The texts of the cells of column `index` (0-based) of the session list.
function column(page, index) {
  return page.$$eval('#session-body tr', (rows, i) => rows.map((r) => r.children[i].textContent.trim()), index);
}

// "id or class: text" of the shown nodes under `selector` whose text is wider
// than their box by any fraction of a pixel (scrollWidth rounds, so it lets a
// text 0.4 px too wide through, and the browser cuts that one all the same).
function cutTexts(page, selector) {
  return page.$$eval(selector, (nodes) => nodes.filter((n) => {
    if (n.offsetParent === null || getComputedStyle(n).display === 'inline') return false;
    const range = document.createRange();
    range.selectNodeContents(n);
    const style = getComputedStyle(n);
    const sides = ['paddingLeft', 'paddingRight', 'borderLeftWidth', 'borderRightWidth'].reduce((sum, k) => sum + parseFloat(style[k]), 0);
    return n.scrollWidth > n.clientWidth || range.getBoundingClientRect().width > n.getBoundingClientRect().width - sides + 0.01;
  }).map((n) => (n.id || n.className) + ': ' + n.textContent));
}

module.exports = {text, count, visible, column, cutTexts, TIMEOUT};
