// The review page of gravo-export in a real browser: headless Chromium,
// driven by puppeteer-core. For each network named on the command line the
// page is written with its CSV beside it, loaded from the disk, and checked:
// no script error and no request beyond the page itself, the schematic opens
// on the whole network, the attention list holds exactly the conduits the
// CSV says need attention, and all of them within two screens of the top, a
// heading sorts the table, whose manhole columns stay in view while it
// scrolls sideways and whose failed checks and new size are in a window 1400
// pixels wide, a manhole clicked in the schematic draws the line from it to
// its outfall, that line and every trunk are drawn element by element,
// every coordinate and text, as the standalone profile draws them (with a
// names file too), and a data set in slope mode says there are no
// profiles. A screenshot of each page is left in the output folder, with
// the time the page took to become usable printed beside it (a figure, not
// a limit).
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

// The page draws a profile in the browser, from the figures the program
// gives it, and gravo-export --profile-svg draws the same in C++. They are
// held to one drawing: every profile the page draws here is read back as
// records, one an element in document order (its name, its attributes
// sorted, the text of an element that holds no other), and must have the
// very records of the standalone picture of the same line, every
// coordinate and every text as written. Only the namespace declaration,
// which a picture of its own needs and one inside the page has from the
// page, is left out.
async function sameDrawing(tab, selector, standalone, what) {
  const drawings = await tab.evaluate((selector, standalone) => {
    const records = (root) => [root, ...root.querySelectorAll('*')].map((e) =>
      [e.localName, ...[...e.attributes].filter((a) => a.name !== 'xmlns')
        .map((a) => a.name + '="' + a.value + '"').sort()].join(' ') +
      (e.children.length ? '' : ' | ' + e.textContent));
    const own = new DOMParser().parseFromString(standalone, 'image/svg+xml');
    const drawn = document.querySelector(selector);
    return {page: drawn ? records(drawn) : [], own: records(own.documentElement)};
  }, selector, standalone);
  assert.ok(drawings.page.length > 0, what + ': nothing drawn at ' + selector);
  assert.deepStrictEqual(drawings.page, drawings.own, what + ' as --profile-svg draws it');
}

// The standalone profile from manhole FROM (the trunk when FROM is an
// outfall), as gravo-export writes it with ARGS before the data file.
function profileSvg(data, from, args = []) {
  return execFileSync(exporter, [...args, '--profile-svg', '-', '--from', from, data],
    {stdio: ['ignore', 'pipe', 'ignore'], encoding: 'utf8'});
}

// Every trunk the page draws against --profile-svg from its outfall: the
// outfall by its name in the data file, which the conduit into it carries
// in the schematic.
async function sameTrunks(tab, data, args, what) {
  const outfalls = await tab.evaluate(() => JSON.parse(document.getElementById('gravo-data').textContent).t
    .filter((t) => t[1].length)
    .map((t) => document.getElementById('c-' + t[1][t[1].length - 1]).getAttribute('data-down')));
  assert.ok(outfalls.length >= 1, what + ': the trunks are drawn');
  for (let i = 0; i < outfalls.length; i++)
    await sameDrawing(tab, '#trunks > svg:nth-child(' + (i + 1) + ')', profileSvg(data, outfalls[i], args),
      what + ': the trunk into ' + outfalls[i]);
  return outfalls.length;
}

function needsAttention(r) {
  return ['redesigned', 'over-500', 'no-capacity'].includes(r.status) || r.checks !== '';
}

// A line of two conduits, A to B to OUT, 100 ft each and all but flat, so
// that the names of A and B stand side by side, 420 px apart, in a profile.
// Its names file gives them IDs of 34 letters beyond ASCII, 68 bytes in
// UTF-8: the standalone profile sizes a name's room by its bytes, 2 * (68 *
// 3.3 + 2) = 452.8 px for the two, more than 420, and leaves B's name out;
// by its 34 letters the two would take 2 * (34 * 3.3 + 2) = 228.4 px and
// both would show. The outfall's ID and the pipe's hold markup.
const NAMED_DAT = `GRAVO
CROWDED NAMES
11111
SUBSYSTEM 1
A B 100.02 100.01 8 .013 100
0 100
B OUT 100.01 100.00 8 .013 100
0 100
`;
const NAMED_CSV = 'kind,id,name,x,y\n' +
  'manhole,' + '\u00d8'.repeat(34) + ',A,,\n' +
  'manhole,' + '\u00c5'.repeat(34) + ',B,,\n' +
  'manhole,"Auslauf <S\u00fcd> & ""Ost""",OUT,,\n' +
  'pipe,Leitung \u20193\u2019 <main>,B,,\n';

// The trunk of NAMED_DAT drawn by the page with its names file, against
// --profile-svg with the same file: the IDs, escaped and read back, in the
// title, the marks and the hover texts, and B's name left out.
async function checkNamedProfile(browser) {
  const data = path.join(outDir, 'named.dat'), names = path.join(outDir, 'named.names.csv');
  const page = path.join(outDir, 'review-named.html');
  fs.writeFileSync(data, NAMED_DAT, 'latin1');
  fs.writeFileSync(names, NAMED_CSV, 'utf8');
  execFileSync(exporter, ['--names', names, '--html', page, data], {stdio: ['ignore', 'ignore', 'pipe']});
  const own = profileSvg(data, 'OUT', ['--names', names]);
  assert.ok(!own.includes('>' + '\u00c5'.repeat(34) + '</text>') && own.includes('>' + '\u00d8'.repeat(34) + '</text>'),
    'named: the standalone profile leaves out the name of B and keeps that of A');
  const tab = await browser.newPage();
  const problems = [];
  tab.on('pageerror', (e) => problems.push('script error: ' + e.message));
  await tab.goto('file://' + path.resolve(page), {waitUntil: 'load'});
  await tab.waitForSelector('body[data-ready]', {timeout: 30000});
  await sameTrunks(tab, data, ['--names', names], 'named');
  assert.deepStrictEqual(problems, [], 'named: no errors');
  console.log('named: the trunk with the IDs of a names file drawn as --profile-svg draws it');
  await tab.close();
}

// ASHFORD with the rims of its names file and the plant's inlet level of
// its criteria file: every manhole clicked draws its line with the ground
// and the grade line, element by element as --profile-svg draws it with the
// same files; the trunk runs full behind the plant's level (a surcharged
// stretch in the conduit into PLANT) and the problems list counts the
// checks of cover and grade line.
async function checkAshford(browser) {
  const data = networks.find((d) => path.basename(d) === 'ASHFORD.DAT');
  assert.ok(data, 'ashford: ASHFORD.DAT is among the networks');
  const names = data + '.names.csv', criteria = path.join(path.dirname(data), 'ASHFORD.CRITERIA');
  const page = path.join(outDir, 'review-ashford-rims.html');
  const args = ['--names', names, '--checks', criteria];
  execFileSync(exporter, [...args, '--html', page, data], {stdio: ['ignore', 'ignore', 'pipe']});
  const tab = await browser.newPage();
  await tab.setViewport(SCREEN);
  const problems = [];
  tab.on('pageerror', (e) => problems.push('script error: ' + e.message));
  await tab.goto('file://' + path.resolve(page), {waitUntil: 'load'});
  await tab.waitForSelector('body[data-ready]', {timeout: 30000});
  const manholes = await tab.$$eval('#schematic-view .manholes > [data-k]', (ms) =>
    ms.map((m) => [m.getAttribute('data-k'), m.querySelector('title').textContent]));
  let surcharged = 0;
  for (const [k, name] of manholes) {
    await tab.evaluate((k) => document.querySelector('#schematic-view .manholes > [data-k="' + k + '"]')
      .dispatchEvent(new MouseEvent('click', {bubbles: true})), k);
    const drawn = await tab.$eval('#profile-picked', (p) => ({
      svg: p.querySelectorAll('svg').length, spans: p.querySelectorAll('g.span').length,
      grade: p.querySelectorAll('g.span polyline.hgl').length, ground: p.querySelectorAll('g.span line.ground').length,
      surcharge: p.querySelectorAll('polyline.surcharge').length}));
    if (!drawn.svg) continue;  // an outfall: its trunk is compared below
    assert.ok(drawn.spans > 0 && drawn.grade === drawn.spans && drawn.ground === drawn.spans,
      'ashford: the line from ' + name + ' has a grade line and a ground line over every conduit: ' + JSON.stringify(drawn));
    surcharged += drawn.surcharge;
    await sameDrawing(tab, '#profile-picked > svg', profileSvg(data, name, args), 'ashford: the line from ' + name);
  }
  assert.ok(surcharged > 0, 'ashford: a surcharged stretch is drawn');
  await sameTrunks(tab, data, args, 'ashford');
  const counts = await tab.$$eval('#summary dd', (dds) => {
    const out = {};
    dds.forEach((dd) => { const b = dd.querySelector('b'); if (b) out[dd.firstChild.textContent.trim()] = +b.textContent; });
    return out;
  });
  {
    const intoPlant = await tab.evaluate(() => {
      const k = [...document.querySelectorAll('#schematic-view line[data-down]')]
        .find((c) => c.getAttribute('data-down') === 'PLANT').id.slice(2);
      return document.querySelectorAll('#trunks g.span[data-k="' + k + '"] polyline.surcharge').length;
    });
    assert.strictEqual(intoPlant, 1, 'ashford: the conduit into PLANT runs full behind its level');
    for (const code of ['surcharged', 'floods', 'min-cover'])
      assert.ok(code in counts, 'ashford: the problems list counts ' + code + ': ' + JSON.stringify(counts));
    assert.ok(counts.surcharged > 0 && counts['min-cover'] > 0,
      'ashford: surcharged and min-cover conduits counted: ' + JSON.stringify(counts));
  }
  assert.deepStrictEqual(problems, [], 'ashford: no errors');
  console.log('ashford: ' + manholes.length + ' manholes clicked, every line with its ground and grade line drawn as ' +
              '--profile-svg draws it, ' + surcharged + ' surcharged stretches' + ', the checks of cover and grade line counted');
  await tab.close();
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
  let trunks = 0;
  // The schematic as written: its whole picture.
  const [, fullW, fullH] = fs.readFileSync(page, 'utf8').match(/<svg xmlns="http:\/\/www.w3.org\/2000\/svg" width="([\d.]+)" height="([\d.]+)"/).map(Number);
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

  // The schematic opens on the whole picture: the view box holds all of it.
  const opened = await tab.$eval('#schematic-view svg', (s) => s.getAttribute('viewBox').split(' ').map(Number));
  assert.ok(opened[0] <= 0 && opened[1] <= 0 && opened[0] + opened[2] >= fullW - 0.1 && opened[1] + opened[3] >= fullH - 0.1,
    base + ': the schematic opens on ' + opened + ', not the whole ' + fullW + ' x ' + fullH);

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
  const columnOf = async (name) => tab.$$eval('#conduit-table thead th', (ths, name) =>
    ths.findIndex((h) => h.getAttribute('data-col').replace(/_(in|cm|ft|m)$/, '') === name), name);
  const before = await column(await columnOf('upnode'));
  assert.deepStrictEqual(before, rows.map((r) => r.upnode), base + ': the table in analysis order');
  const lengthCol = await columnOf('length');
  await tab.click('#conduit-table thead th:nth-child(' + (lengthCol + 1) + ')');
  const up = (await column(lengthCol)).map(Number);
  assert.deepStrictEqual(up, [...up].sort((a, b) => a - b), base + ': ascending by length');
  await tab.click('#conduit-table thead th:nth-child(' + (lengthCol + 1) + ')');
  const down = (await column(lengthCol)).map(Number);
  assert.deepStrictEqual(down, [...up].sort((a, b) => b - a), base + ': descending by length');
  if (new Set(up).size > 1) assert.notDeepStrictEqual(await column(0), before, base + ': sorting moved rows');
  await tab.click('#order-reset');
  assert.deepStrictEqual(await column(0), before, base + ': back in analysis order');

  // In a window 1400 pixels wide the failed checks and the new size are in
  // view, and scrolled sideways to the end the manholes' columns stay, side
  // by side at the left edge.
  await tab.setViewport({width: 1400, height: 900});
  await tab.evaluate(() => new Promise((done) => requestAnimationFrame(() => requestAnimationFrame(done))));
  const edges = await tab.evaluate(() => {
    const right = (col) => document.querySelector('#conduit-table th[data-col^="' + col + '"]').getBoundingClientRect().right;
    const wrap = document.querySelector('#conduits .table-wrap');
    const keys = () => [...document.querySelectorAll('#conduit-table tbody tr:first-child td.key')]
      .map((td) => td.getBoundingClientRect());
    const out = {checks: right('checks'), newBot: right('new_bot'), width: document.documentElement.clientWidth};
    wrap.scrollLeft = wrap.scrollWidth;
    out.scrolled = wrap.scrollLeft;
    out.wrapLeft = wrap.getBoundingClientRect().left + wrap.clientLeft;
    out.keys = keys().map((r) => [r.left, r.right]);
    wrap.scrollLeft = 0;
    return out;
  });
  await tab.setViewport(SCREEN);
  assert.ok(edges.checks <= edges.width && edges.newBot <= edges.width,
    base + ': the failed checks and the new size end at ' + edges.checks + ' and ' + edges.newBot + ' px');
  assert.strictEqual(edges.keys.length, 2, base + ': two columns stay in view');
  if (edges.scrolled > 0) {
    assert.ok(Math.abs(edges.keys[0][0] - edges.wrapLeft) < 1.5, base + ': the first column stays at the edge: ' + JSON.stringify(edges));
    assert.ok(Math.abs(edges.keys[1][0] - edges.keys[0][1]) < 1.5, base + ': the second beside it: ' + JSON.stringify(edges));
  }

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
    // The whole of a large network is drawn small: the wheel zooms in on the
    // ring until it is big enough to click.
    for (let turns = 0; turns < 40; turns++) {
      const r = await ring.boundingBox();
      if (r && r.width >= 4) break;
      await tab.mouse.move(r.x + r.width / 2, r.y + r.height / 2);
      await tab.mouse.wheel({deltaY: -100});
    }
    await ring.click();
    const names = await tab.$$eval('#profile-picked svg .pf-manhole', (gs) => gs.map((g) => g.getAttribute('data-name')));
    assert.deepStrictEqual(names, lineOf(head), base + ': the profile from ' + head);
    await sameDrawing(tab, '#profile-picked > svg', profileSvg(data, head), base + ': the profile from ' + head);
    trunks = await sameTrunks(tab, data, [], base);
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
  console.log(base + ': ' + rows.length + ' conduits, ' + listed.length + ' need attention, ' + trunks +
              ' trunks drawn as --profile-svg draws them, page ' + size +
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
    for (const check of [...networks.map((data) => () => checkPage(browser, data)), () => checkNamedProfile(browser),
      () => checkAshford(browser)]) {
      try {
        await check();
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
