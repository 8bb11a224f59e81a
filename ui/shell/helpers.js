const api = window.varnio || {};
// The program's record fields (get_record_fields), read once for the whole
// page: the session form's limits and the column map's choices come from it.
let recordFieldsRead = null;
function recordFields() {
  if (!recordFieldsRead) {
    recordFieldsRead = api.get_record_fields().catch((error) => {
      recordFieldsRead = null;  // a later caller asks again
      throw error;
    });
  }
  return recordFieldsRead;
}
const $ = (id) => document.getElementById(id);

// ---------- small helpers ----------
function el(tag, options = {}, children = []) {
  const node = document.createElement(tag);
  if (options.cls) node.className = options.cls;
  if (options.text !== undefined) node.textContent = options.text;
  if (options.title) node.title = options.title;
  for (const [k, v] of Object.entries(options.attrs || {})) node.setAttribute(k, v);
  for (const child of children) node.append(child);
  return node;
}
const show = (node, visible) => node.classList.toggle('hidden', !visible);
const isNum = (v) => typeof v === 'number' && Number.isFinite(v);
// A record's stakes as players write them, "1/2" or "5/10/20" (with a
// straddle): the list's badge and the session dialog's stakes field. Empty
// unless both blinds are known.
function stakesText(r) {
  if (!isNum(r.small_blind) || !isNum(r.big_blind)) return '';
  return [r.small_blind, r.big_blind].concat(isNum(r.straddle) ? [r.straddle] : []).map(String).join('/');
}
const grouped = new Intl.NumberFormat('en-US', {maximumFractionDigits: 2});
const money2 = new Intl.NumberFormat('en-US', {minimumFractionDigits: 2, maximumFractionDigits: 2});
// Amounts: whole numbers plain, others with two decimals. Missing reads "—".
// Once the player has a currency, every figure is in it and reads with its
// sign and its minor units ("€70.50", "¥9,800"); until then unlabelled.
function amount(v) { return amountIn(v, null); }
// An amount in `code` (null: the player's currency), by the currency table.
function amountIn(v, code) {
  if (!isNum(v)) return '—';
  const c = currencyOf(code);
  if (!c) return (Number.isInteger(v) ? grouped : money2).format(Math.abs(v));
  const digits = c.minor_units;
  const text = new Intl.NumberFormat('en-US', {minimumFractionDigits: Number.isInteger(v) ? 0 : digits, maximumFractionDigits: digits})
    .format(Math.abs(v));
  return c.symbol && c.symbol !== c.code ? c.symbol + text : text + ' ' + c.code;
}
function signedIn(v, code) { return isNum(v) ? (v > 0 ? '+' : v < 0 ? '−' : '') + amountIn(v, code) : '—'; }
// The currency table (get_currencies) and the player's currency, kept by
// ui/currencies/currencies.js; a code of neither formats unlabelled.
const currencyTable = {byCode: new Map(), player: null};
function currencyOf(code) {
  const chosen = code || currencyTable.player;
  return chosen ? currencyTable.byCode.get(chosen) || null : null;
}
function plain(v) { return isNum(v) ? (v < 0 ? '−' : '') + amount(v) : '—'; }
function signed(v) { return isNum(v) ? (v > 0 ? '+' : v < 0 ? '−' : '') + amount(v) : '—'; }
function tone(node, v) {
  node.classList.toggle('win', isNum(v) && v > 0);
  node.classList.toggle('loss', isNum(v) && v < 0);
}
function setFigure(id, text, toneValue) {
  const node = $(id);
  node.textContent = text;
  node.removeAttribute('title');
  delete node.dataset.full;
  node.classList.remove('fits');
  if (toneValue !== undefined) tone(node, toneValue);
}
// Figures too wide for their card shortened to fit it (whole units, or
// "+34.3M" from 10,000 on), the exact figure on hover.
function setAmountFigure(id, v, format) {
  setFigure(id, format(v), v);
  if (!isNum(v)) return;
  const short = Math.abs(v) >= 1e4 ? (format === signed ? signedCompact(v) : compact(v)) : format(Math.round(v));
  fitted($(id), format(v), short);
}
// A figure shown whole where it fits and as `short` (the whole on hover)
// where it does not, never cut with an ellipsis.
function fitted(node, full, short) {
  node.textContent = full;
  if (short === full) { delete node.dataset.full; return; }
  node.dataset.full = full;
  node.dataset.short = short;
  node.classList.add('fits');
  fitFigure(node);
}
function fitFigure(node) {
  if (!node.dataset.full) return;
  node.textContent = node.dataset.full;
  node.removeAttribute('title');
  if (overflows(node)) {
    node.textContent = node.dataset.short;
    node.title = node.dataset.full;
  }
}
// Whether a node's text is wider than its box, by any fraction of a pixel
// (scrollWidth and clientWidth round, so a text 0.4 px too wide passes them).
function overflows(node) {
  if (node.scrollWidth > node.clientWidth) return true;
  const range = document.createRange();
  range.selectNodeContents(node);
  return range.getBoundingClientRect().width > contentWidth(node) + 0.01;
}
// The width inside a node's padding, unrounded.
function contentWidth(node) {
  const style = getComputedStyle(node);
  const sides = ['paddingLeft', 'paddingRight', 'borderLeftWidth', 'borderRightWidth'].reduce((sum, k) => sum + parseFloat(style[k]), 0);
  return node.getBoundingClientRect().width - sides;
}
// Fits every figure under `root` that has a short form again (after a resize).
const refit = (root) => { for (const node of root.querySelectorAll('.fits')) fitFigure(node); };
const signedCompact = (v) => (v > 0 ? '+' : '') + compact(v);
const withUnit = (v, unit, fmt = plain) => (isNum(v) ? fmt(v) + unit : '—');
// A ratio to one decimal with its sign ("+4.2", "−0.8"); missing reads "—".
const signedTenths = (v) => (isNum(v) ? (v > 0 ? '+' : v < 0 ? '−' : '') + Math.abs(v).toFixed(1) : '—');
const hourly = (v) => withUnit(v, ' /h', signed);
// A signed amount cut short: whole units, or k/M from 10,000 on.
const signedShort = (v) => (Math.abs(v) >= 1e4 ? signedCompact(v) : signed(Math.round(v)));
// The hourly rate cut short, keeping its unit.
const hourlyShort = (v) => (isNum(v) ? signedShort(v) + ' /h' : '—');
// Counts always with thousands separators.
const countText = (n) => (isNum(n) ? grouped.format(n) : '—');
const profitOf = (r) => (isNum(r.cash_out) && isNum(r.buy_in) ? r.cash_out - r.buy_in : null);
const MONTHS = ['Jan', 'Feb', 'Mar', 'Apr', 'May', 'Jun', 'Jul', 'Aug', 'Sep', 'Oct', 'Nov', 'Dec'];
// A short label for a stored date ("2024-3-7" → "Mar 7, 2024"); other text as it is.
function shortDate(text, withYear = true) {
  const m = /^(\d{4})-(\d{1,2})-\s?(\d{1,2})$/.exec(String(text || ''));
  if (!m || +m[2] < 1 || +m[2] > 12) return String(text || '');
  return MONTHS[+m[2] - 1] + ' ' + +m[3] + (withYear ? ', ' + m[1] : '');
}
// An instant (an ISO time stamp) in the page's date style, local time:
// "Jan 5, 2027, 6:22 AM" (seconds too when asked); other text as it is.
function stampText(iso, withSeconds = false) {
  const t = Date.parse(iso);
  if (!Number.isFinite(t)) return String(iso || '');
  const d = new Date(t);
  const pad = (n) => String(n).padStart(2, '0');
  const hour = d.getHours() % 12 || 12;
  return MONTHS[d.getMonth()] + ' ' + d.getDate() + ', ' + d.getFullYear() + ', ' + hour + ':' + pad(d.getMinutes()) +
    (withSeconds ? ':' + pad(d.getSeconds()) : '') + (d.getHours() < 12 ? ' AM' : ' PM');
}
function today() {
  const d = new Date();
  const pad = (n) => String(n).padStart(2, '0');
  return d.getFullYear() + '-' + pad(d.getMonth() + 1) + '-' + pad(d.getDate());
}
function toast(text, kind = 'ok') {
  const node = el('div', {cls: 'toast' + (kind === 'error' ? ' error' : ''), text, attrs: {role: kind === 'error' ? 'alert' : 'status'}});
  $('toasts').append(node);
  setTimeout(() => node.remove(), kind === 'error' ? 9000 : 5000);
}
const errorText = (e) => (e && e.message ? e.message : String(e));
// What a write call answers, or {ok: false, error} when the call itself
// fails (the bridge refused it, the program threw): every write shows its
// outcome the one way, from `ok` and `error`.
async function tryWrite(work) {
  try { return await work(); } catch (err) { return {ok: false, error: errorText(err)}; }
}
// The message of a failed write: the program's own, else `fallback`.
const failureText = (result, fallback) => (result && result.error) || fallback;
// A form's error box (by id) showing that message.
function showFailure(id, result, fallback) {
  $(id).textContent = failureText(result, fallback);
  show($(id), true);
}
// A busy button: disabled, with a spinner and a label; restored afterwards.
async function busy(button, label, work) {
  const before = Array.from(button.childNodes);
  button.disabled = true;
  button.replaceChildren(el('span', {cls: 'spin', attrs: {'aria-hidden': 'true'}}), label);
  try { return await work(); } finally { button.replaceChildren(...before); button.disabled = false; }
}

// SVG elements, for the charts.
const SVG = 'http://www.w3.org/2000/svg';
function svg(tag, attrs = {}, text) {
  const node = document.createElementNS(SVG, tag);
  for (const [k, v] of Object.entries(attrs)) node.setAttribute(k, String(v));
  if (text !== undefined) node.textContent = text;
  return node;
}

// An amount cut short for an axis or a narrow card ("34.3k", "−1.2M").
function compact(v) {
  const a = Math.abs(v);
  const text = a >= 1e6 ? +(a / 1e6).toFixed(1) + 'M' : a >= 1e4 ? +(a / 1e3).toFixed(1) + 'k' : grouped.format(a);
  return (v < 0 ? '−' : '') + text;
}

// ---------- amount axes ----------
// Round tick steps: 1, 2 or 5 times a power of ten, never below 1, so that
// every tick is a whole amount.
function niceTicks(min, max, count) {
  if (min === max) { min -= 1; max += 1; }
  const raw = (max - min) / count;
  const power = Math.pow(10, Math.floor(Math.log10(raw)));
  const step = Math.max(1, [1, 2, 5, 10].map((m) => m * power).find((s) => s >= raw) || 10 * power);
  const ticks = [];
  for (let v = Math.floor(min / step) * step; v <= max + step * 1e-9; v += step) ticks.push(Math.abs(v) < step * 1e-9 ? 0 : v);
  if (ticks[ticks.length - 1] < max) ticks.push(ticks[ticks.length - 1] + step);
  return ticks;
}
// An axis label: a whole amount ("8,000", "−750"), or k/M from `kFrom`
// (10,000) on ("12.5k", "1.25M"): short, and never with cents.
function axisAmount(v, kFrom = 1e4) {
  const a = Math.abs(Math.round(v));
  const text = a >= 1e6 ? +(a / 1e6).toFixed(2) + 'M' : a >= kFrom ? +(a / 1e3).toFixed(1) + 'k' : grouped.format(a);
  return (v < 0 && a > 0 ? '−' : '') + text;
}
// The width of a text in the page's font at `size` px (or SVG units).
const measuring = document.createElement('canvas').getContext('2d');
function textWidth(text, size, weight = 400) {
  measuring.font = weight + ' ' + size + 'px ' + getComputedStyle(document.body).fontFamily;
  return measuring.measureText(text).width;
}
// An amount axis from `lo` to `hi` (both taken in): its ticks, their labels
// and the room the widest label needs, for a chart to set its left edge by.
function amountAxis(lo, hi, count, size) {
  const ticks = niceTicks(Math.min(0, lo), Math.max(0, hi), count);
  // One form along an axis: once a tick reaches 10,000, thousands are "k" too ("5k" beside "10k").
  const kFrom = Math.max(...ticks.map(Math.abs)) >= 1e4 ? 1e3 : 1e4;
  const labels = ticks.map((t) => axisAmount(t, kFrom));
  return {ticks, labels, lo: ticks[0], hi: ticks[ticks.length - 1],
    room: Math.ceil(Math.max(...labels.map((t) => textWidth(t, size))))};
}
