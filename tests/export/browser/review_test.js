// The review page of gravo-export in a real browser: headless Chromium,
// driven by puppeteer-core. For each network named on the command line the
// page is written with its CSV beside it, loaded from the disk, and checked:
// no script error and no request beyond the page itself; the schematic's
// canvas opens on the whole network, is drawn, zooms by the buttons and the
// wheel and pans by a drag; hovering a manhole and a conduit tells their
// names and figures, the conduit's as the SVG picture's hover text; the
// attention list holds exactly the conduits the CSV says need attention, a
// page at a time, its first page within two screens of the top; a heading
// sorts the table both ways (the rows in view at the top and at the bottom
// are the CSV's in that order) and the analysis order comes back; the
// filters show the CSV's rows of a status and of a check; the manhole
// columns stay in view while the table scrolls sideways and the failed
// checks and new size are in a window 1400 pixels wide; a manhole clicked
// in the schematic draws the line from it to its outfall, and that line and
// the trunks are drawn element by element, every coordinate and text, as
// the standalone profile draws them (with a names file too); a data set in
// slope mode says there are no profiles. The large network (--big) is
// checked in the same way, a trunk and a line of it against the standalone
// profile. A screenshot of each page is left in the output folder, with the
// time the page took to become usable and a sort click printed beside it
// (figures, not limits).
//
// node review_test.js GRAVO_EXPORT OUTDIR CHROMIUM [--big DATAFILE] DATAFILE...
'use strict';
const assert = require('assert');
const {execFileSync} = require('child_process');
const fs = require('fs');
const path = require('path');
const puppeteer = require('puppeteer-core');

const [exporter, outDir, chromium, ...rest] = process.argv.slice(2);
const big = rest[0] === '--big' ? rest[1] : null;
const networks = rest[0] === '--big' ? rest.slice(2) : rest;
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

// The page's data as the script reads them (html.cpp's pageData): a
// column's texts in each of its forms, and each row's slot.
function pageData(file) {
  const text = fs.readFileSync(file, 'utf8');
  const data = JSON.parse(text.match(/<script type="application\/json" id="gravo-data">(.*?)<\/script>/s)[1]);
  const unpack = (v, n) => typeof v !== 'string' ? v : [...v].map((c) => {
    const x = c.charCodeAt(0);
    return x - 35 - (x > 92 ? 2 : x > 60 ? 1 : 0);
  });
  data.cells = (name) => {
    const v = data.v[name], n = data.n;
    if (typeof v === 'string') return v.split(',');
    if (Array.isArray(v)) return v.map((i) => data.s[i]);
    if (v.from !== undefined) return data.s.slice(v.from, v.from + n);
    return unpack(v.i || '#'.repeat(n), n).map((i) => v.d[i]);
  };
  const mo = unpack(data.mo, data.mk.length);
  const leaves = data.mk.map((k, m) => m).filter((m) => !(mo[m] & 1));
  data.manholeOfRow = data.ca || leaves;
  data.slots = data.manholeOfRow.map((m) => data.mk[m]);
  return data;
}

// Every trunk the page draws against --profile-svg from its outfall: the
// outfall by its name in the data file, that of the conduit into it. A large
// network's first trunk only: each standalone profile analyses it anew.
async function sameTrunks(tab, data, page, args, what, first = Infinity) {
  const d = pageData(page), dnnode = d.cells('dnnode');
  const rowOf = {};
  d.slots.forEach((k, r) => { rowOf[k] = r; });
  const outfalls = d.t.filter((t) => t[1].length).map((t) => dnnode[rowOf[t[1][t[1].length - 1]]]);
  assert.ok(outfalls.length >= 1, what + ': the trunks are drawn');
  for (let i = 0; i < Math.min(first, outfalls.length); i++)
    await sameDrawing(tab, '#trunks > svg:nth-child(' + (i + 1) + ')', profileSvg(data, outfalls[i], args),
      what + ': the trunk into ' + outfalls[i]);
  return outfalls.length;
}

// Where manhole M of the page's data stands on the screen, as the view
// shows it now (its view box on the view's data-view).
async function onScreen(tab, d, m) {
  return tab.evaluate((x, y) => {
    const view = document.getElementById('schematic-view'), canvas = view.querySelector('canvas');
    const [bx, by, bw] = view.getAttribute('data-view').split(' ').map(Number);
    const r = canvas.getBoundingClientRect(), s = r.width / bw;
    return {x: r.left + (x - bx) * s, y: r.top + (y - by) * s, scale: s, inside: x >= bx && y >= by &&
      r.left + (x - bx) * s < r.right && r.top + (y - by) * s < r.bottom};
  }, d.mx[m], d.my[m]);
}

// The wheel turned at manhole M until the view shows it at SCALE pixels a
// pixel of the picture or more; its place on the screen.
async function zoomOn(tab, d, m, scale) {
  await tab.evaluate(() => document.getElementById('schematic-view').scrollIntoView());
  let at = await onScreen(tab, d, m);
  for (let turns = 0; turns < 60 && at.scale < scale; turns++) {
    await tab.mouse.move(at.x, at.y);
    await tab.mouse.wheel({deltaY: -100});
    at = await onScreen(tab, d, m);
  }
  return at;
}

async function viewBox(tab) {
  return (await tab.$eval('#schematic-view', (v) => v.getAttribute('data-view'))).split(' ').map(Number);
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
  await sameTrunks(tab, data, page, ['--names', names], 'named');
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
  const d = pageData(page), upnode = d.cells('upnode'), dnnode = d.cells('dnnode');
  const tab = await browser.newPage();
  await tab.setViewport(SCREEN);
  const problems = [];
  tab.on('pageerror', (e) => problems.push('script error: ' + e.message));
  await tab.goto('file://' + path.resolve(page), {waitUntil: 'load'});
  await tab.waitForSelector('body[data-ready]', {timeout: 30000});
  // The data file's name of each manhole: a row's upnode, an outfall's the dnnode of a row into it.
  const nameOfManhole = {};
  d.manholeOfRow.forEach((m, r) => { nameOfManhole[m] = upnode[r]; });
  d.cb.forEach((m, r) => { if (!(m in nameOfManhole)) nameOfManhole[m] = dnnode[r]; });
  let surcharged = 0, clicked = 0;
  await tab.evaluate(() => document.getElementById('schematic-view').scrollIntoView());
  for (let m = 0; m < d.mk.length; m++) {
    const at = await onScreen(tab, d, m);
    assert.ok(at.inside && at.scale >= 0.5, 'ashford: manhole ' + m + ' in view at ' + JSON.stringify(at));
    await tab.mouse.click(at.x, at.y);
    clicked++;
    assert.strictEqual(await tab.$eval('#schematic-view', (v) => v.getAttribute('data-picked')), String(d.mk[m]),
      'ashford: the click picks manhole ' + nameOfManhole[m]);
    const drawn = await tab.$eval('#profile-picked', (p) => ({
      svg: p.querySelectorAll('svg').length, spans: p.querySelectorAll('g.span').length,
      grade: p.querySelectorAll('g.span polyline.hgl').length, ground: p.querySelectorAll('g.span line.ground').length,
      surcharge: p.querySelectorAll('polyline.surcharge').length}));
    if (!drawn.svg) continue;  // an outfall: its trunk is compared below
    assert.ok(drawn.spans > 0 && drawn.grade === drawn.spans && drawn.ground === drawn.spans,
      'ashford: the line from ' + nameOfManhole[m] + ' has a grade line and a ground line over every conduit: ' + JSON.stringify(drawn));
    surcharged += drawn.surcharge;
    await sameDrawing(tab, '#profile-picked > svg', profileSvg(data, nameOfManhole[m], args), 'ashford: the line from ' + nameOfManhole[m]);
  }
  assert.ok(surcharged > 0, 'ashford: a surcharged stretch is drawn');
  await sameTrunks(tab, data, page, args, 'ashford');
  const counts = await tab.$$eval('#summary dd', (dds) => {
    const out = {};
    dds.forEach((dd) => { const b = dd.querySelector('b'); if (b) out[dd.firstChild.textContent.trim()] = +b.textContent; });
    return out;
  });
  {
    const intoPlant = d.slots[dnnode.indexOf('PLANT')];
    const n = await tab.evaluate((k) => document.querySelectorAll('#trunks g.span[data-k="' + k + '"] polyline.surcharge').length, intoPlant);
    assert.strictEqual(n, 1, 'ashford: the conduit into PLANT runs full behind its level');
    for (const code of ['surcharged', 'floods', 'min-cover'])
      assert.ok(code in counts, 'ashford: the problems list counts ' + code + ': ' + JSON.stringify(counts));
    assert.ok(counts.surcharged > 0 && counts['min-cover'] > 0,
      'ashford: surcharged and min-cover conduits counted: ' + JSON.stringify(counts));
  }
  assert.deepStrictEqual(problems, [], 'ashford: no errors');
  console.log('ashford: ' + clicked + ' manholes clicked, every line with its ground and grade line drawn as ' +
              '--profile-svg draws it, ' + surcharged + ' surcharged stretches' + ', the checks of cover and grade line counted');
  await tab.close();
}

// The hover texts of the standalone SVG picture, by the conduit's two
// manholes: the same words the page's schematic tells on hover.
function svgTips(data) {
  const svg = execFileSync(exporter, ['--svg', '-', data], {stdio: ['ignore', 'pipe', 'ignore'], encoding: 'utf8',
    maxBuffer: 1 << 30});
  const tips = {};
  const unescape = (t) => t.replace(/&#10;/g, '\n').replace(/&lt;/g, '<').replace(/&gt;/g, '>').replace(/&quot;/g, '"')
    .replace(/&apos;/g, "'").replace(/&amp;/g, '&');
  for (const m of svg.matchAll(/data-up="([^"]*)" data-down="([^"]*)"[^>]*><title>([^<]*)<\/title>/g))
    tips[unescape(m[1]) + ' ' + unescape(m[2])] = unescape(m[3]);
  return tips;
}

async function checkPage(browser, data, large = false) {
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
  const d = pageData(page);
  let trunks = 0;
  const slopeMode = fs.readFileSync(data, 'latin1').split(/\r?\n/).some((l) => /^SLOP/i.test(l.trim()));

  const tab = await browser.newPage();
  await tab.setViewport(SCREEN);
  const problems = [];
  const pageUrl = 'file://' + path.resolve(page);
  tab.on('pageerror', (e) => problems.push('script error: ' + e.message));
  tab.on('console', (m) => { if (m.type() === 'error') problems.push('console: ' + m.text()); });
  tab.on('requestfailed', (r) => problems.push('failed request: ' + r.url()));
  tab.on('request', (r) => { if (r.url() !== pageUrl) problems.push('request beyond the page: ' + r.url()); });
  await tab.goto(pageUrl, {waitUntil: 'load', timeout: 120000});
  await tab.waitForSelector('body[data-ready]', {timeout: 60000});
  const ready = await tab.$eval('body', (b) => +b.getAttribute('data-ready'));
  // The first paint of the page's content, where the browser tells it.
  const painted = await tab.evaluate(() => new Promise((done) => requestAnimationFrame(() => requestAnimationFrame(() => {
    const p = performance.getEntriesByType('paint').find((e) => e.name === 'first-contentful-paint');
    done(Math.round(p ? p.startTime : performance.now()));
  }))));

  // The schematic opens on the whole picture, drawn: the view box holds all
  // of it, and the canvas is not blank.
  const opened = await viewBox(tab);
  assert.ok(opened[0] <= 0 && opened[0] + opened[2] >= d.w - 0.1 && opened[1] + opened[3] >= d.h - 0.1,
    base + ': the schematic opens on ' + opened + ', not the whole ' + d.w + ' x ' + d.h);
  const inked = await tab.$eval('#schematic-view canvas', (c) => {
    const px = c.getContext('2d').getImageData(0, 0, c.width, c.height).data;
    let n = 0;
    for (let i = 0; i < px.length; i += 4) if (px[i] < 200 || px[i + 1] < 200 || px[i + 2] < 200) n++;
    return n;
  });
  assert.ok(inked > 0, base + ': the schematic is drawn');
  // The buttons zoom in and out about the middle and fit the whole again;
  // a drag pans.
  await tab.click('#zoom-in');
  const zoomedIn = await viewBox(tab);
  assert.ok(Math.abs(zoomedIn[2] * 1.5 - opened[2]) < 0.2, base + ': zoom in: ' + zoomedIn);
  await tab.click('#zoom-out');
  assert.ok(Math.abs((await viewBox(tab))[2] - opened[2]) < 0.2, base + ': zoom out');
  const canvasBox = await (await tab.$('#schematic-view canvas')).boundingBox();
  await tab.evaluate(() => document.getElementById('schematic-view').scrollIntoView());
  const c0 = await (await tab.$('#schematic-view canvas')).boundingBox();
  await tab.mouse.move(c0.x + c0.width / 2, c0.y + c0.height / 2);
  await tab.mouse.down();
  await tab.mouse.move(c0.x + c0.width / 2 + 200, c0.y + c0.height / 2 + 50, {steps: 4});
  await tab.mouse.up();
  const panned = await viewBox(tab);
  const perPixel = opened[2] / canvasBox.width;
  assert.ok(Math.abs(panned[0] - (opened[0] - 200 * perPixel)) < perPixel + 0.2 &&
    Math.abs(panned[1] - (opened[1] - 50 * perPixel)) < perPixel + 0.2, base + ': a drag pans: ' + panned + ' from ' + opened);
  await tab.click('#zoom-fit');
  assert.deepStrictEqual(await viewBox(tab), opened, base + ': fit');

  // The attention list: the conduits the CSV says, a page at a time, its
  // first page within two screens of the top.
  const named = (r) => r.upnode + ' \u2192 ' + r.dnnode;
  const expected = rows.filter(needsAttention).map(named);
  const listed = await tab.$$eval('#attention-list li > a.name', (as) => as.map((a) => a.textContent));
  assert.strictEqual(listed.length, Math.min(50, expected.length), base + ': the first page of the attention list');
  let bottom = 0, pages = 1;
  if (listed.length) {
    bottom = await tab.$eval('#attention-list li:last-child', (li) => li.getBoundingClientRect().bottom + window.scrollY);
    assert.ok(bottom <= 2 * SCREEN.height, base + ': the attention list ends at ' + bottom + ' px');
    // Every page in turn for a short list; the first pages and back for a long one.
    const all = [...listed];
    const turns = expected.length <= 1000 ? Math.ceil(expected.length / 50) - 1 : 3;
    for (let i = 0; i < turns; i++) {
      await tab.click('#attention-next');
      all.push(...await tab.$$eval('#attention-list li > a.name', (as) => as.map((a) => a.textContent)));
      pages++;
    }
    const said = await tab.$eval('#attention-shown', (s) => s.textContent);
    assert.strictEqual(said, (turns * 50 + 1) + ' to ' + Math.min(expected.length, turns * 50 + 50) + ' of ' + expected.length,
      base + ': the pager says ' + said);
    assert.strictEqual(await tab.$eval('#attention-next', (b) => b.disabled), turns * 50 + 50 >= expected.length,
      base + ': next is offered while there is more');
    if (expected.length <= 1000) assert.deepStrictEqual([...all].sort(), [...expected].sort(), base + ': the attention list');
    else all.forEach((n) => assert.ok(expected.includes(n), base + ': ' + n + ' needs attention'));
    for (let i = 0; i < turns; i++) await tab.click('#attention-prev');
    assert.deepStrictEqual(await tab.$$eval('#attention-list li > a.name', (as) => as.map((a) => a.textContent)), listed,
      base + ': back to the first page');
    assert.ok(await tab.$eval('#attention-prev', (b) => b.disabled), base + ': no page before the first');
  }

  // The full table holds the rows in view only. Sorting by length orders
  // them by it, both ways (at the top and at the bottom of the table), and
  // the analysis order comes back.
  const visibleRows = async () => tab.$$eval('#conduit-table tbody tr:not(.spacer)', (trs) => trs.map((t) => [...t.cells].map((c) => c.textContent)));
  const columnOf = async (name) => tab.$$eval('#conduit-table thead th', (ths, name) =>
    ths.findIndex((h) => h.getAttribute('data-col').replace(/_(in|cm|ft|m)$/, '') === name), name);
  const heads = await tab.$$eval('#conduit-table thead th', (ths) => ths.map((h) => h.getAttribute('data-col')));
  const asRow = (r) => heads.map((h) => r[h]);
  const inView = await visibleRows();
  assert.ok(inView.length > 0 && inView.length < 200 && inView.length <= rows.length, base + ': ' + inView.length + ' rows in view');
  assert.deepStrictEqual(inView, rows.slice(0, inView.length).map(asRow), base + ': the table in analysis order');
  const lengthCol = await columnOf('length'), lengthName = heads[lengthCol];
  const scrollTo = async (where) => {
    await tab.evaluate((where) => {
      const wrap = document.querySelector('#conduits .table-wrap');
      wrap.scrollTop = where === 'end' ? wrap.scrollHeight : 0;
    }, where);
    await tab.evaluate(() => new Promise((done) => requestAnimationFrame(() => requestAnimationFrame(done))));
  };
  const byLength = (dir) => rows.map((r, i) => ({r, i})).sort((a, b) => (+a.r[lengthName] - +b.r[lengthName]) * dir || a.i - b.i)
    .map((e) => asRow(e.r));
  const sortTimes = [];
  for (const dir of [1, -1]) {
    const t0 = Date.now();
    await tab.click('#conduit-table thead th:nth-child(' + (lengthCol + 1) + ')');
    sortTimes.push(Date.now() - t0);
    const want = byLength(dir), top = await visibleRows();
    assert.deepStrictEqual(top, want.slice(0, top.length), base + ': sorted by length ' + (dir > 0 ? 'up' : 'down') + ', the top');
    await scrollTo('end');
    const end = await visibleRows();
    assert.deepStrictEqual(end, want.slice(want.length - end.length), base + ': sorted by length, the bottom');
    await scrollTo('top');
  }
  await tab.click('#order-reset');
  assert.deepStrictEqual(await visibleRows(), inView, base + ': back in analysis order');

  // In a window 1400 pixels wide the failed checks and the new size are in
  // view, and scrolled sideways to the end the manholes' columns stay, side
  // by side at the left edge.
  await tab.setViewport({width: 1400, height: 900});
  await tab.evaluate(() => new Promise((done) => requestAnimationFrame(() => requestAnimationFrame(done))));
  const edges = await tab.evaluate(() => {
    const right = (col) => document.querySelector('#conduit-table th[data-col^="' + col + '"]').getBoundingClientRect().right;
    const wrap = document.querySelector('#conduits .table-wrap');
    wrap.scrollLeft = 0;
    window.scrollTo(0, window.scrollY);
    const keys = () => [...document.querySelectorAll('#conduit-table tbody tr:not(.spacer) td.key')].slice(0, 2)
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

  // A filter by status, and one by a check, show just those rows.
  const statusCol = heads.indexOf('status'), checksCol = heads.indexOf('checks');
  const filtered = async (sel, value, keep) => {
    await tab.select(sel, value);
    const want = rows.filter(keep);
    assert.strictEqual(await tab.$eval('#shown', (s) => s.textContent), want.length + ' of ' + rows.length + ' conduits shown',
      base + ': the filter ' + value);
    const top = await visibleRows();
    assert.deepStrictEqual(top, want.slice(0, top.length).map(asRow), base + ': the rows of ' + value);
    await tab.select(sel, '');
  };
  await filtered('#filter-status', 'ok', (r) => r.status === 'ok');
  const code = (rows.find((r) => r.checks) || {checks: 'flat-slope'}).checks.split(';')[0];
  await filtered('#filter-check', code, (r) => r.checks.split(';').includes(code));
  void statusCol; void checksCol;

  // Hover: a manhole tells its name; the middle of a conduit its hover text,
  // the SVG picture's own.
  const upnode = d.cells('upnode');
  let tips = 0;
  {
    const r = rows.findIndex(needsAttention) >= 0 ? rows.findIndex(needsAttention) : 0;
    const m = d.manholeOfRow[r];
    const at = await zoomOn(tab, d, m, 1);
    await tab.mouse.move(at.x + 1, at.y);
    await tab.mouse.move(at.x, at.y);
    assert.strictEqual(await tab.$eval('#schematic-view', (v) => v.getAttribute('data-hover')), 'm' + d.slots[r], base + ': hover on a manhole');
    assert.strictEqual(await tab.$eval('#schematic-tip', (t) => t.hidden ? null : t.textContent), upnode[r], base + ': its name');
    const down = await onScreen(tab, d, d.cb[r]);
    // Drawn in its band's colour over the pink halo of a failed check,
    // where it fails one.
    const BANDS = {'flow-low': [0x1a, 0x98, 0x50], 'flow-near': [0xe6, 0xa1, 0x00], 'flow-over': [0xd7, 0x19, 0x1c],
      'redesigned': [0x7b, 0x32, 0x94], 'over-500': [0, 0, 0], 'force-main': [0x2c, 0x7b, 0xb6]};
    const band = ['flow-low', 'flow-near', 'flow-over', 'redesigned', 'over-500', 'force-main'][
      typeof d.cc === 'string' ? d.cc.charCodeAt(r) - 35 : d.cc[r]];
    await tab.evaluate(() => new Promise((done) => requestAnimationFrame(() => requestAnimationFrame(done))));
    const colours = await tab.$eval('#schematic-view canvas', (c, x, y) => {
      const box = c.getBoundingClientRect(), k = c.width / box.width;
      const px = c.getContext('2d').getImageData(Math.round((x - box.left) * k) - 12, Math.round((y - box.top) * k) - 12, 25, 25).data;
      const seen = [];
      for (let i = 0; i < px.length; i += 4) seen.push([px[i], px[i + 1], px[i + 2]]);
      return seen;
    }, (at.x + down.x) / 2, (at.y + down.y) / 2);
    const near = (want) => colours.some((c) => c.every((v, i) => Math.abs(v - want[i]) <= 6));
    assert.ok(near(BANDS[band]), base + ': the conduit drawn ' + band);
    if (rows[r].checks) assert.ok(near([0xf4, 0xa3, 0xc4]), base + ': its halo of a failed check');
    await tab.mouse.move((at.x + down.x) / 2, (at.y + down.y) / 2);
    assert.strictEqual(await tab.$eval('#schematic-view', (v) => v.getAttribute('data-hover')), 'c' + d.slots[r], base + ': hover on a conduit');
    const tip = await tab.$eval('#schematic-tip', (t) => t.hidden ? null : t.textContent);
    if (!large) assert.strictEqual(tip, svgTips(data)[rows[r].upnode + ' ' + rows[r].dnnode], base + ': the conduit\'s hover text');
    else assert.ok(tip.startsWith(rows[r].upnode + ' to ' + rows[r].dnnode + ': ' + rows[r].status + ', design flow '), base + ': ' + tip);
    tips++;
    await tab.click('#zoom-fit');
  }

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
    const depth = {};
    const depthOf = (name) => {
      if (depth[name] !== undefined) return depth[name];
      return (depth[name] = down[name] === undefined ? 1 : 1 + depthOf(down[name]));
    };
    let head = rows[0].upnode;
    rows.forEach((r) => { if (depthOf(r.upnode) > depthOf(head)) head = r.upnode; });
    // A real click of the mouse on the manhole, the wheel turned on it
    // first until it is big enough to click, as a user would.
    const m = d.manholeOfRow[upnode.indexOf(head)];
    const at = await zoomOn(tab, d, m, 1);
    await tab.mouse.click(at.x, at.y);
    const names = await tab.$$eval('#profile-picked svg .pf-manhole', (gs) => gs.map((g) => g.getAttribute('data-name')));
    assert.deepStrictEqual(names, lineOf(head), base + ': the profile from ' + head);
    await sameDrawing(tab, '#profile-picked > svg', profileSvg(data, head), base + ': the profile from ' + head);
    trunks = await sameTrunks(tab, data, page, [], base, large ? 1 : Infinity);
    await tab.click('#zoom-fit');
  }
  // Finding a conduit from the attention list: a click on its mark picks it
  // and brings it into the schematic's view; its name leads to its row.
  if (listed.length) {
    await tab.click('#attention-list li:first-child .locate');
    const k = await tab.$eval('#attention-list li:first-child', (li) => li.getAttribute('data-k'));
    assert.strictEqual(await tab.$eval('#schematic-view', (v) => v.getAttribute('data-picked-conduit')), k, base + ': the conduit is picked');
    const r = d.slots.indexOf(+k);
    const at = await onScreen(tab, d, d.manholeOfRow[r]);
    assert.ok(at.inside, base + ': the conduit picked is in view');
    await tab.click('#attention-list li:first-child a.name');
    assert.strictEqual(await tab.$eval('#row-' + k, (tr) => tr.cells[0].textContent), rows[r][heads[0]], base + ': its row');
  }
  await tab.evaluate(() => window.scrollTo(0, 0));
  await tab.screenshot({path: path.join(outDir, 'review-' + base + '.png')});
  const memory = await tab.metrics();
  assert.deepStrictEqual(problems, [], base + ': no errors and nothing fetched');
  const size = fs.statSync(page).size;
  console.log(base + ': ' + rows.length + ' conduits, ' + expected.length + ' need attention (' + pages + ' pages seen), ' + trunks +
              ' trunks, ' + tips + ' hover checked, page ' + size + ' bytes, script done ' + ready + ' ms and first paint ' + painted +
              ' ms after the start, sort clicks ' + sortTimes.join(' and ') + ' ms, script heap ' +
              Math.round(memory.JSHeapUsedSize / 1e6) + ' MB, attention list down to ' + Math.round(bottom) + ' px');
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
      () => checkAshford(browser), ...(big ? [() => checkPage(browser, big, true)] : [])]) {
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
