// The review page of gravo-export in a real browser: headless Chromium,
// driven by puppeteer-core. For each network named on the command line the
// page is written with its CSV beside it, loaded from the disk, and checked:
// no script error and no request beyond the page itself, the attention list
// holds exactly the conduits the CSV says need attention, and all of them
// within two screens of the top, a heading sorts the table, a manhole
// clicked in the schematic draws the line from it to its outfall, and a
// data set in slope mode says there are no profiles. A screenshot of each
// page is left in the output folder, with the time the page took to become
// usable printed beside it (a figure, not a limit).
//
// node review_test.js GRAVO_EXPORT OUTDIR CHROMIUM DATAFILE...
'use strict';
const assert = require('assert');
const {execFileSync} = require('child_process');
const fs = require('fs');
const path = require('path');
const puppeteer = require('puppeteer-core');

const [exporter, outDir, chromium, ...networks] = process.argv.slice(2);
const SCREEN = {width: 1920, height: 1080};

// The CSV as records of named fields: quoted fields with their quotes
// doubled, records ended by CR LF.
function readCsv(file) {
  const text = fs.readFileSync(file, 'latin1');
  const records = [];
  let fields = [''], quoted = false;
  for (let i = 0; i < text.length; i++) {
    const c = text[i];
    if (quoted) {
      if (c === '"' && text[i + 1] === '"') { fields[fields.length - 1] += '"'; i++; }
      else if (c === '"') quoted = false;
      else fields[fields.length - 1] += c;
    } else if (c === '"') quoted = true;
    else if (c === ',') fields.push('');
    else if (c === '\n') { records.push(fields); fields = ['']; }
    else if (c !== '\r') fields[fields.length - 1] += c;
  }
  const head = records[0];
  return records.slice(1).map((f) => {
    const rec = {};
    head.forEach((h, i) => { rec[h] = f[i]; });
    return rec;
  });
}

function needsAttention(r) {
  return ['redesigned', 'over-500', 'no-capacity'].includes(r.status) || r.checks !== '';
}

async function checkPage(browser, data) {
  const base = path.basename(data).replace(/\W+/g, '_');
  const page = path.join(outDir, 'review-' + base + '.html');
  const csv = path.join(outDir, 'review-' + base + '.csv');
  try {
    execFileSync(exporter, ['--html', page, '--csv', csv, data], {stdio: ['ignore', 'ignore', 'pipe']});
  } catch (e) {
    // A partial load (status 3) still writes everything.
    if (e.status !== 3) throw e;
  }
  const rows = readCsv(csv);
  const slopeMode = fs.readFileSync(data, 'latin1').split(/\r?\n/).some((l) => /^SLOP/i.test(l.trim()));

  const tab = await browser.newPage();
  await tab.setViewport(SCREEN);
  const problems = [];
  const pageUrl = 'file://' + path.resolve(page);
  tab.on('pageerror', (e) => problems.push('script error: ' + e.message));
  tab.on('console', (m) => { if (m.type() === 'error') problems.push('console: ' + m.text()); });
  tab.on('requestfailed', (r) => problems.push('failed request: ' + r.url()));
  tab.on('request', (r) => { if (r.url() !== pageUrl) problems.push('request beyond the page: ' + r.url()); });
  await tab.goto(pageUrl, {waitUntil: 'load'});
  await tab.waitForSelector('body[data-ready]', {timeout: 30000});
  const ready = await tab.$eval('body', (b) => +b.getAttribute('data-ready'));
  // The first paint of the page's content, where the browser tells it.
  const painted = await tab.evaluate(() => new Promise((done) => requestAnimationFrame(() => requestAnimationFrame(() => {
    const p = performance.getEntriesByType('paint').find((e) => e.name === 'first-contentful-paint');
    done(Math.round(p ? p.startTime : performance.now()));
  }))));

  // The attention list: the conduits the CSV says, and every one of them
  // within two screens of the top.
  const listed = await tab.$$eval('#attention-list li > a.name', (as) => as.map((a) => a.textContent));
  const expected = rows.filter(needsAttention).map((r) => r.upnode + ' \u2192 ' + r.dnnode);
  assert.deepStrictEqual([...listed].sort(), [...expected].sort(), base + ': the attention list');
  let bottom = 0;
  if (listed.length) {
    bottom = await tab.$eval('#attention-list li:last-child', (li) => li.getBoundingClientRect().bottom + window.scrollY);
    assert.ok(bottom <= 2 * SCREEN.height, base + ': the attention list ends at ' + bottom + ' px');
  }

  // Sorting by length orders the rows by it, both ways, and the analysis
  // order comes back.
  const column = async (i) => tab.$$eval('#conduit-table tbody tr', (trs, i) => trs.map((t) => t.cells[i].textContent), i);
  const before = await column(0);
  assert.deepStrictEqual(before, rows.map((r) => r.upnode), base + ': the table in analysis order');
  const lengthCol = 7;
  await tab.click('#conduit-table thead th:nth-child(' + (lengthCol + 1) + ')');
  const up = (await column(lengthCol)).map(Number);
  assert.deepStrictEqual(up, [...up].sort((a, b) => a - b), base + ': ascending by length');
  await tab.click('#conduit-table thead th:nth-child(' + (lengthCol + 1) + ')');
  const down = (await column(lengthCol)).map(Number);
  assert.deepStrictEqual(down, [...up].sort((a, b) => b - a), base + ': descending by length');
  if (new Set(up).size > 1) assert.notDeepStrictEqual(await column(0), before, base + ': sorting moved rows');
  await tab.click('#order-reset');
  assert.deepStrictEqual(await column(0), before, base + ': back in analysis order');

  // A filter by status shows just those rows.
  await tab.select('#filter-status', 'ok');
  const visible = await tab.$$eval('#conduit-table tbody tr:not([hidden])', (trs) => trs.length);
  assert.strictEqual(visible, rows.filter((r) => r.status === 'ok').length, base + ': the ok filter');
  await tab.select('#filter-status', '');

  if (slopeMode) {
    const said = await tab.$eval('#profiles', (s) => s.textContent);
    assert.ok(/no\s+profiles to draw/.test(said), base + ': slope mode says there are no profiles');
    assert.strictEqual(await tab.$$eval('#profiles svg', (s) => s.length), 0, base + ': no profile drawn');
  } else {
    // The head of the longest line: its manhole clicked, its line drawn,
    // manhole by manhole down to the outfall.
    const down = {};
    rows.forEach((r) => { down[r.upnode] = r.dnnode; });
    const lineOf = (name) => { const l = [name]; while (down[l[l.length - 1]] !== undefined) l.push(down[l[l.length - 1]]); return l; };
    let head = rows[0].upnode;
    rows.forEach((r) => { if (lineOf(r.upnode).length > lineOf(head).length) head = r.upnode; });
    // A real click of the mouse on the manhole's ring, brought into the
    // view first as a user would.
    const k = await tab.evaluate((name) => {
      const m = [...document.querySelectorAll('#schematic-view .manholes > [data-k]')]
        .find((e) => e.querySelector('title').textContent === name);
      return m.getAttribute('data-k');
    }, head);
    const ring = await tab.$('#schematic-view .manholes > [data-k="' + k + '"]');
    await tab.evaluate(() => document.getElementById('schematic-view').scrollIntoView());
    await ring.click();
    const names = await tab.$$eval('#profile-picked svg .pf-manhole', (gs) => gs.map((g) => g.getAttribute('data-name')));
    assert.deepStrictEqual(names, lineOf(head), base + ': the profile from ' + head);
    const trunks = await tab.$$eval('#trunks svg', (s) => s.length);
    assert.ok(trunks >= 1, base + ': the trunks are drawn');
  }
  // Highlighting a conduit from the attention list.
  if (listed.length) {
    await tab.click('#attention-list li:first-child .locate');
    const k = await tab.$eval('#attention-list li:first-child', (li) => li.getAttribute('data-k'));
    assert.ok(await tab.$eval('#c-' + k, (c) => c.classList.contains('picked')), base + ': the conduit is picked');
  }
  await tab.evaluate(() => window.scrollTo(0, 0));
  await tab.screenshot({path: path.join(outDir, 'review-' + base + '.png')});
  assert.deepStrictEqual(problems, [], base + ': no errors and nothing fetched');
  const size = fs.statSync(page).size;
  console.log(base + ': ' + rows.length + ' conduits, ' + listed.length + ' need attention, page ' + size +
              ' bytes, script done ' + ready + ' ms and first paint ' + painted + ' ms after the start, attention list down to ' +
              Math.round(bottom) + ' px');
  await tab.close();
}

(async () => {
  fs.mkdirSync(outDir, {recursive: true});
  const browser = await puppeteer.launch({
    executablePath: chromium,
    headless: true,
    // CI runs as root, where Chromium's sandbox does not start.
    args: ['--no-sandbox', '--disable-gpu', '--disable-dev-shm-usage'],
  });
  let failed = false;
  try {
    for (const data of networks) {
      try {
        await checkPage(browser, data);
      } catch (e) {
        failed = true;
        console.error(e.stack || String(e));
      }
    }
  } finally {
    await browser.close();
  }
  process.exit(failed ? 1 : 0);
})().catch((e) => { console.error(e); process.exit(1); });
