// The review page's benchmark: how gravo-export's --html page of a growth
// network loads and answers in headless Chromium, at each size asked for.
//
// For every size (in slots, as bench/growth.py counts them: the conduits and
// 20 outfalls) the growth network of bench/gennet.py is taken (generated when
// missing), its page written with gravo-export --html, and the page loaded
// from the disk, --runs times, each time in a fresh browser with a window of
// 1920 x 1080. Each load records
//   - the page's size in bytes;
//   - when it became usable: body[data-ready], which the page sets to the
//     milliseconds since the navigation began when its script is done, and
//     the first contentful paint beside it, both on the page's own clock;
//   - the browser's memory: the peak, while loading, of the proportional set
//     size (Pss of /proc/PID/smaps_rollup) summed over the Chromium process
//     and all its descendants, sampled every 50 ms (the resident set, Rss,
//     is summed beside it, counting a page shared by several processes once
//     in each), the page's JS heap in use and its DOM nodes (the JSHeapUsedSize
//     and Nodes of the DevTools protocol's Performance.getMetrics: text nodes
//     too), and its elements apart;
//   - a sort click: performance.now() in the page before a click on the
//     table's first heading whose data-col begins with "qtot", the design flow (the first
//     heading when none does) and after two animation frames, the median of
//     5 clicks;
//   - a pan: a drag of 200 pixels with the mouse on the schematic's canvas
//     (on #schematic-view itself when it holds none), from the mouse down to
//     two animation frames after the mouse up; and a zoom, a click on
//     #zoom-in to two animation frames after.
// A load that is not ready within --timeout seconds, or whose process tree
// passes --mem-limit, is stopped there: what it reached (the document's
// DOMContentLoaded and load events, the time and memory at the stop, and,
// if the page answers within a few seconds, how much of it had been read)
// is recorded, the browser killed, and the benchmark goes on with the next
// run.
// It touches the page only through those hooks (body[data-ready],
// #conduit-table thead th[data-col], #schematic-view and its canvas,
// #zoom-in), so that it measures any page that keeps them.
//
// The tables are printed in the layout of docs/performance.md: one row a
// size and figure, the median of the runs and their range (for the sort
// click, of each run's median of its clicks). Memory is in MB of 2^20
// bytes.
//
// bench/page/run.sh installs puppeteer-core (the browser test's pinned copy)
// and starts this script; see there for the options.
'use strict';
const {execFileSync} = require('child_process');
const fs = require('fs');
const path = require('path');
const puppeteer = require('puppeteer-core');

const ROOT = path.resolve(__dirname, '..', '..');
const OUTFALLS = 20;
const SCREEN = {width: 1920, height: 1080};
const SAMPLE_MS = 50;
const CLICKS = 5;
const PAN_PX = 200;
const MB = 1024 * 1024;
const PROGRESS_S = 5;

const USAGE = `usage: run.sh [options]
  --build DIR       the build folder (default: build of the repository); the
                    networks are kept in DIR/bench/growth, the pages in
                    DIR/bench/page
  --export PATH     gravo-export to write the pages (default: DIR/gravo-export)
  --sizes LIST      sizes in slots, conduits and 20 outfalls, comma-separated
                    (default: 1000,10000,100000,1000000)
  --runs N          loads of each page, each in a fresh browser (default: 3)
  --timeout S       seconds a load may take to become ready, and each
                    interaction after it (default: 120)
  --mem-limit SIZE  the process tree's proportional set size at which a load
                    is stopped, in MB or with a suffix G or M (default: 8G)
  --chromium PATH   the browser (default: chromium or chromium-browser on PATH)`;

function fail(message) {
  console.error('pagebench: ' + message);
  console.error(USAGE);
  process.exit(2);
}

function parseSize(text) {
  const m = /^(\d+(?:\.\d+)?)([GgMm]?)$/.exec(text);
  if (!m) fail('not a memory size: ' + text);
  return Math.round(parseFloat(m[1]) * (m[2].toUpperCase() === 'G' ? 1024 : 1) * MB);
}

function positive(text, what) {
  const v = Number(text);
  if (!(v > 0)) fail(what + ' must be a positive number: ' + text);
  return v;
}

function onPath(name) {
  for (const dir of (process.env.PATH || '').split(':')) {
    const file = path.join(dir || '.', name);
    try {
      fs.accessSync(file, fs.constants.X_OK);
      return file;
    } catch {
      // not in this folder
    }
  }
  return null;
}

function options(argv) {
  const o = {build: path.join(ROOT, 'build'), sizes: [1000, 10000, 100000, 1000000], runs: 3,
    timeout: 120, memLimit: 8 * 1024 * MB};
  for (let i = 0; i < argv.length; i++) {
    const name = argv[i], value = argv[i + 1];
    if (name === '-h' || name === '--help') {
      console.log(USAGE);
      process.exit(0);
    }
    if (value === undefined) fail(name + ' wants a value');
    i++;
    if (name === '--build') o.build = path.resolve(value);
    else if (name === '--export') o.exporter = path.resolve(value);
    else if (name === '--sizes') o.sizes = value.split(',').map((s) => positive(s, '--sizes'));
    else if (name === '--runs') o.runs = Math.round(positive(value, '--runs'));
    else if (name === '--timeout') o.timeout = positive(value, '--timeout');
    else if (name === '--mem-limit') o.memLimit = parseSize(value);
    else if (name === '--chromium') o.chromium = path.resolve(value);
    else fail('unknown option ' + name);
  }
  for (const s of o.sizes) if (!Number.isInteger(s) || s <= OUTFALLS) fail('a size holds more than 20 slots: ' + s);
  o.exporter = o.exporter || path.join(o.build, 'gravo-export');
  o.chromium = o.chromium || onPath('chromium') || onPath('chromium-browser');
  if (!o.chromium) fail('no chromium on PATH: name it with --chromium');
  return o;
}

// ----- The browser's memory, from /proc.

// The process PID and all its descendants, from the parent of every process.
function processTree(root) {
  const children = new Map();
  for (const entry of fs.readdirSync('/proc')) {
    if (!/^\d+$/.test(entry)) continue;
    let stat;
    try {
      stat = fs.readFileSync('/proc/' + entry + '/stat', 'latin1');
    } catch {
      continue;  // ended since the folder was read
    }
    // The command's name, in parentheses, may hold blanks: the fields after
    // it are counted from its closing parenthesis (state, then the parent).
    const parent = Number(stat.slice(stat.lastIndexOf(')') + 2).split(' ')[1]);
    if (!children.has(parent)) children.set(parent, []);
    children.get(parent).push(Number(entry));
  }
  const tree = [root];
  for (let i = 0; i < tree.length; i++) tree.push(...(children.get(tree[i]) || []));
  return tree;
}

// The proportional and resident set sizes of the tree, in bytes.
function treeMemory(root) {
  let pss = 0, rss = 0;
  for (const pid of processTree(root)) {
    let rollup;
    try {
      rollup = fs.readFileSync('/proc/' + pid + '/smaps_rollup', 'latin1');
    } catch {
      continue;  // ended, or a kernel thread without mappings
    }
    const p = /^Pss:\s+(\d+) kB/m.exec(rollup), r = /^Rss:\s+(\d+) kB/m.exec(rollup);
    if (p) pss += Number(p[1]) * 1024;
    if (r) rss += Number(r[1]) * 1024;
  }
  return {pss, rss};
}

// Samples the tree's memory every SAMPLE_MS, keeping the peak since the last
// mark; onLimit is called once when the proportional set size passes limit.
class Sampler {
  constructor(root, limit, onLimit) {
    this.root = root;
    this.limit = limit;
    this.onLimit = onLimit;
    this.last = {pss: 0, rss: 0};
    this.mark();
    this.timer = setInterval(() => this.sample(), SAMPLE_MS);
  }

  mark() {
    this.peak = {pss: this.last.pss, rss: this.last.rss};
  }

  sample() {
    this.last = treeMemory(this.root);
    this.peak.pss = Math.max(this.peak.pss, this.last.pss);
    this.peak.rss = Math.max(this.peak.rss, this.last.rss);
    if (this.last.pss > this.limit && this.onLimit) {
      const call = this.onLimit;
      this.onLimit = null;
      call();
    }
  }

  stop() {
    clearInterval(this.timer);
  }
}

// ----- One load of a page.

// Stops a load or an interaction: thrown where the timeout or the memory
// limit ends the run.
class Stop extends Error {
  constructor(why) {
    super(why);
    this.why = why;
  }
}

// PROMISE, or a Stop when the run's stopper fires first or SECONDS pass.
function bounded(promise, stopper, seconds, what) {
  let timer;
  const late = new Promise((resolve, reject) => {
    timer = setTimeout(() => reject(new Stop('timeout ' + what)), seconds * 1000);
  });
  return Promise.race([promise, stopper, late]).finally(() => clearTimeout(timer));
}

function killTree(root) {
  // The descendants first: a renderer whose parent has gone is no longer
  // found as the browser's.
  for (const pid of processTree(root).reverse()) {
    try {
      process.kill(pid, 'SIGKILL');
    } catch {
      // ended already
    }
  }
}

// CLICKS clicks on a heading of the table, each timed in the page from
// before the click to two animation frames after it: the rows in view are
// sorted and drawn by then.
async function sortClicks(tab) {
  return tab.evaluate(async (clicks) => {
    const heads = [...document.querySelectorAll('#conduit-table thead th')];
    const head = document.querySelector('#conduit-table thead th[data-col^="qtot"]') || heads[0];
    if (!head) return {column: null, times: []};
    const times = [];
    for (let i = 0; i < clicks; i++) {
      times.push(await new Promise((done) => {
        const t0 = performance.now();
        head.click();
        requestAnimationFrame(() => requestAnimationFrame(() => done(performance.now() - t0)));
      }));
    }
    return {column: head.getAttribute('data-col'), times};
  }, CLICKS);
}

// A drag of PAN_PX pixels to the right from the middle of the visible part
// of the schematic's canvas, timed in the page from its pointer down to two
// frames after its pointer up.
async function pan(tab) {
  const box = await tab.evaluate(() => new Promise((done) => {
    const view = document.getElementById('schematic-view');
    if (!view) {
      done(null);
      return;
    }
    const target = view.querySelector('canvas') || view;
    target.scrollIntoView({block: 'center'});
    requestAnimationFrame(() => requestAnimationFrame(() => {
      const r = target.getBoundingClientRect();
      const left = Math.max(r.left, 0), right = Math.min(r.right, innerWidth);
      const top = Math.max(r.top, 0), bottom = Math.min(r.bottom, innerHeight);
      window.benchPan = new Promise((panned) => {
        let down = null;
        addEventListener('pointerdown', () => { down = performance.now(); }, {capture: true, once: true});
        addEventListener('pointerup', () => requestAnimationFrame(() => requestAnimationFrame(() =>
          panned(performance.now() - down))), {capture: true, once: true});
      });
      done({x: (left + right) / 2, y: (top + bottom) / 2, w: right - left,
        on: target.localName === 'canvas' ? 'canvas' : '#schematic-view'});
    }));
  }));
  if (!box) return null;
  const x = box.x - Math.min(PAN_PX, box.w) / 2;
  await tab.mouse.move(x, box.y);
  await tab.mouse.down();
  await tab.mouse.move(x + PAN_PX, box.y, {steps: 10});
  await tab.mouse.up();
  return {ms: await tab.evaluate(() => window.benchPan), on: box.on};
}

// A click on #zoom-in, timed in the page to two animation frames after it.
async function zoomIn(tab) {
  return tab.evaluate(() => new Promise((done) => {
    const button = document.getElementById('zoom-in');
    if (!button) {
      done(null);
      return;
    }
    const t0 = performance.now();
    button.click();
    requestAnimationFrame(() => requestAnimationFrame(() => done(performance.now() - t0)));
  }));
}

// How far a stopped page had got, if it answers within PROGRESS_S: the
// parser yields to the browser's tasks now and then while it reads a long
// document.
async function progress(tab) {
  if (!tab) return 'no page';
  let timer;
  const late = new Promise((resolve) => {
    timer = setTimeout(() => resolve(null), PROGRESS_S * 1000);
  });
  const asked = tab.evaluate(() => {
    const table = document.getElementById('conduit-table');
    return {state: document.readyState, elements: document.getElementsByTagName('*').length,
      rows: table ? table.querySelectorAll('tbody tr').length : 0};
  }).catch(() => null);
  const said = await Promise.race([asked, late]);
  clearTimeout(timer);
  if (!said) return 'the page did not answer in ' + PROGRESS_S + ' s';
  return 'readyState ' + said.state + ', ' + grouped(said.elements) + ' elements, ' + grouped(said.rows) +
    ' rows of the table';
}

async function oneLoad(page, o) {
  const browser = await puppeteer.launch({
    executablePath: o.chromium,
    headless: true,
    defaultViewport: SCREEN,
    protocolTimeout: 0,
    // As root, where the CI and this machine run, Chromium's sandbox does
    // not start.
    args: ['--no-sandbox', '--disable-gpu', '--disable-dev-shm-usage',
      '--window-size=' + SCREEN.width + ',' + SCREEN.height],
  });
  const pid = browser.process().pid;
  let stopRun;
  const stopper = new Promise((resolve, reject) => { stopRun = reject; });
  stopper.catch(() => {});
  const sampler = new Sampler(pid, o.memLimit, () => stopRun(new Stop('memory limit')));
  const run = {};
  let t0 = 0;
  try {
    const tab = (await browser.pages())[0] || await browser.newPage();
    run.tab = tab;
    const reached = [];
    tab.once('domcontentloaded', () => reached.push('DOMContentLoaded at ' + seconds(Date.now() - t0)));
    tab.once('load', () => reached.push('load at ' + seconds(Date.now() - t0)));
    run.reached = reached;
    sampler.sample();
    sampler.mark();
    t0 = Date.now();
    tab.goto('file://' + page, {waitUntil: 'load', timeout: 0}).catch(() => {});
    await bounded(tab.waitForSelector('body[data-ready]', {timeout: 0}), stopper, o.timeout, 'before ready');
    run.loadPeak = {...sampler.peak};
    run.ready = await tab.$eval('body', (b) => Number(b.getAttribute('data-ready')));
    run.paint = await bounded(tab.evaluate(() => new Promise((done) => requestAnimationFrame(() =>
      requestAnimationFrame(() => {
        const p = performance.getEntriesByType('paint').find((e) => e.name === 'first-contentful-paint');
        done(p ? p.startTime : null);
      })))), stopper, o.timeout, 'before the first paint');
    const metrics = await bounded(tab.metrics(), stopper, o.timeout, 'in Performance.getMetrics');
    run.heap = metrics.JSHeapUsedSize;
    run.nodes = metrics.Nodes;
    run.elements = await bounded(tab.evaluate(() => document.getElementsByTagName('*').length), stopper,
      o.timeout, 'counting the elements');
    const sorted = await bounded(sortClicks(tab), stopper, o.timeout * CLICKS, 'in the sort clicks');
    run.sortColumn = sorted.column;
    run.sort = sorted.times.length ? median(sorted.times) : null;
    const panned = await bounded(pan(tab), stopper, o.timeout, 'in the pan');
    run.pan = panned && panned.ms;
    run.panOn = panned && panned.on;
    run.zoom = await bounded(zoomIn(tab), stopper, o.timeout, 'in the zoom');
    run.peak = {...sampler.peak};
  } catch (e) {
    // A browser that fails (a crash, a lost connection) stops the load as a
    // timeout does: the next load starts afresh.
    const why = e instanceof Stop ? e.why : 'failed: ' + String(e.message || e).split('\n')[0];
    sampler.sample();
    run.stopped = {why, at: Date.now() - t0, memory: {...sampler.last}, peak: {...sampler.peak}};
    run.progress = await progress(run.tab);
  } finally {
    sampler.stop();
    if (run.stopped) {
      killTree(pid);
      browser.disconnect().catch(() => {});
    } else {
      await browser.close();
    }
  }
  delete run.tab;
  return run;
}

// ----- Figures and tables.

function median(values) {
  const v = [...values].sort((a, b) => a - b), h = Math.floor(v.length / 2);
  return v.length % 2 ? v[h] : (v[h - 1] + v[h]) / 2;
}

// 1234567 as "1 234 567", as the tables of docs/performance.md write counts.
function grouped(n) {
  return String(Math.round(n)).replace(/\B(?=(\d{3})+(?!\d))/g, ' ');
}

function seconds(ms) {
  return (ms / 1000).toFixed(1) + ' s';
}

function millis(ms) {
  return ms < 10 ? ms.toFixed(1) + ' ms' : grouped(ms) + ' ms';
}

function megabytes(bytes) {
  return grouped(bytes / MB) + ' MB';
}

// A figure over the runs: the median and the range, or a dash when no run
// gave it.
function figure(runs, get, show) {
  const values = runs.map(get).filter((v) => v !== null && v !== undefined);
  if (!values.length) return ['—', ''];
  const lo = Math.min(...values), hi = Math.max(...values);
  return [show(median(values)), values.length > 1 ? show(lo) + ' to ' + show(hi) : ''];
}

function report(size, bytes, runs) {
  const label = grouped(size - OUTFALLS);
  // A load stopped after it was ready still gives the figures it reached.
  const done = runs.filter((r) => r.ready !== undefined), stopped = runs.filter((r) => r.stopped);
  const rows = [['page', grouped(bytes) + ' bytes', '']];
  if (stopped.length) {
    const why = [...new Set(stopped.map((r) => r.stopped.why))].join(', ');
    rows.push(['stopped', stopped.length + ' of ' + runs.length + ' loads: ' + why, '']);
    rows.push(['stopped: time', ...figure(stopped, (r) => r.stopped.at, seconds)]);
    rows.push(['stopped: memory (Pss)', ...figure(stopped, (r) => r.stopped.memory.pss, megabytes)]);
    rows.push(['stopped: peak memory (Pss)', ...figure(stopped, (r) => r.stopped.peak.pss, megabytes)]);
    rows.push(['stopped: memory (Rss)', ...figure(stopped, (r) => r.stopped.memory.rss, megabytes)]);
    rows.push(['stopped: the page', stopped.map((r) => r.progress).join('; '), '']);
    rows.push(['stopped: had reached', stopped.map((r) => r.reached.join(', ') || 'neither DOMContentLoaded nor load')
      .join('; '), '']);
  }
  if (done.length) {
    const column = done[0].sortColumn, on = done[0].panOn;
    rows.push(['ready (data-ready)', ...figure(done, (r) => r.ready, millis)]);
    rows.push(['first contentful paint', ...figure(done, (r) => r.paint, millis)]);
    rows.push(['browser memory while loading, peak Pss', ...figure(done, (r) => r.loadPeak.pss, megabytes)]);
    rows.push(['browser memory while loading, peak Rss', ...figure(done, (r) => r.loadPeak.rss, megabytes)]);
    rows.push(['JS heap in use', ...figure(done, (r) => r.heap, megabytes)]);
    rows.push(['DOM nodes', ...figure(done, (r) => r.nodes, grouped)]);
    rows.push(['of them elements', ...figure(done, (r) => r.elements, grouped)]);
    rows.push(['sort click' + (column ? ' (' + column + ')' : ''), ...figure(done, (r) => r.sort, millis)]);
    rows.push(['pan of ' + PAN_PX + ' px' + (on ? ' (on ' + on + ')' : ''), ...figure(done, (r) => r.pan, millis)]);
    rows.push(['zoom (#zoom-in)', ...figure(done, (r) => r.zoom, millis)]);
    rows.push(['browser memory to the end, peak Pss', ...figure(done, (r) => r.peak && r.peak.pss, megabytes)]);
  }
  return rows.map((row) => '| ' + label + ' | ' + row.join(' | ') + ' |');
}

// ----- The sizes.

function network(o, size) {
  const dir = path.join(o.build, 'bench', 'growth'), file = path.join(dir, 'NET' + size + '.DAT');
  if (!fs.existsSync(file)) {
    fs.mkdirSync(dir, {recursive: true});
    console.error('pagebench: generating ' + file);
    execFileSync('python3', [path.join(ROOT, 'bench', 'gennet.py'), '--conduits', String(size - OUTFALLS),
      '--outfalls', String(OUTFALLS), '-o', file], {stdio: 'inherit'});
  }
  return file;
}

(async () => {
  const o = options(process.argv.slice(2));
  const out = path.join(o.build, 'bench', 'page');
  fs.mkdirSync(out, {recursive: true});
  const lines = [];
  for (const size of o.sizes) {
    const data = network(o, size), page = path.join(out, 'review' + size + '.html');
    console.error('pagebench: writing ' + page);
    // What gravo-export says of the network is shown only when it fails.
    execFileSync(o.exporter, ['--html', page, data], {stdio: ['ignore', 'ignore', 'pipe'], maxBuffer: 1 << 30});
    const bytes = fs.statSync(page).size, runs = [];
    for (let i = 0; i < o.runs; i++) {
      const run = await oneLoad(page, o);
      console.error('pagebench: ' + grouped(size - OUTFALLS) + ' conduits, load ' + (i + 1) + ': ' +
        (run.stopped ? 'stopped (' + run.stopped.why + ') at ' + seconds(run.stopped.at) + ', ' +
          megabytes(run.stopped.memory.pss) : 'ready at ' + millis(run.ready) + ', sort ' +
          (run.sort === null ? '—' : millis(run.sort)) + ', pan ' + (run.pan === null ? '—' : millis(run.pan))));
      runs.push(run);
    }
    lines.push(...report(size, bytes, runs));
  }
  console.log('Chromium: ' + execFileSync(o.chromium, ['--version'], {encoding: 'utf8',
    stdio: ['ignore', 'pipe', 'ignore']}).trim());
  console.log(o.runs + ' loads of each page, each in a fresh browser; timeout ' + o.timeout + ' s, memory limit ' +
    megabytes(o.memLimit) + ' (Pss of the process tree)');
  console.log('');
  console.log('| conduits | figure | median | range |');
  console.log('|---|---|---|---|');
  for (const line of lines) console.log(line);
})().catch((e) => {
  console.error(e.stack || String(e));
  process.exit(1);
});
