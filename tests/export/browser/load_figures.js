// The review page's figures in headless Chromium, for docs/performance.md
// (a measure, not a test): for each page named, the time from the start of
// the navigation until its script is done (body[data-ready]), a drag on the
// schematic and ten turns of the wheel until drawn, a click on a heading
// until sorted, the script's heap, and the memory of the browser's
// processes (all of them, and the renderers alone), one line of JSON each.
//
// NODE_PATH=build/browser/node_modules node load_figures.js CHROMIUM PAGE.HTML...
'use strict';
const {execSync} = require('child_process');
const path = require('path');
const puppeteer = require('puppeteer-core');

const [chromium, ...pages] = process.argv.slice(2);
const frames = (tab) => tab.evaluate(() => new Promise((done) => requestAnimationFrame(() => requestAnimationFrame(done))));

// The resident memory of the browser's processes in MB: all, and the renderers'.
function memory(browser) {
  const rows = execSync('ps -e -o pid=,ppid=,rss=,args=').toString().trim().split('\n')
    .map((l) => l.trim().split(/\s+/)).map((f) => ({pid: +f[0], ppid: +f[1], rss: +f[2], args: f.slice(3).join(' ')}));
  const ours = new Set([browser.process().pid]);
  for (let grew = true; grew;) {
    grew = false;
    for (const r of rows) if (ours.has(r.ppid) && !ours.has(r.pid)) { ours.add(r.pid); grew = true; }
  }
  const mine = rows.filter((r) => ours.has(r.pid));
  const mb = (list) => Math.round(list.reduce((s, r) => s + r.rss, 0) / 1024);
  return {allMB: mb(mine), renderersMB: mb(mine.filter((r) => r.args.includes('--type=renderer')))};
}

(async () => {
  for (const page of pages) {
    const browser = await puppeteer.launch({executablePath: chromium, headless: true, protocolTimeout: 600000,
      args: ['--no-sandbox', '--disable-gpu', '--disable-dev-shm-usage']});
    const tab = await browser.newPage();
    await tab.setViewport({width: 1920, height: 1080});
    const errors = [];
    tab.on('pageerror', (e) => errors.push(e.message));
    await tab.goto('file://' + path.resolve(page), {waitUntil: 'load', timeout: 600000});
    await tab.waitForSelector('body[data-ready]', {timeout: 600000});
    const ready = await tab.$eval('body', (b) => +b.getAttribute('data-ready'));
    await tab.evaluate(() => document.getElementById('schematic-view').scrollIntoView());
    const c = await (await tab.$('#schematic-view canvas')).boundingBox();
    let t = Date.now();
    await tab.mouse.move(c.x + 500, c.y + 300);
    await tab.mouse.down();
    await tab.mouse.move(c.x + 700, c.y + 350, {steps: 5});
    await tab.mouse.up();
    await frames(tab);
    const dragMs = Date.now() - t;
    t = Date.now();
    for (let i = 0; i < 10; i++) await tab.mouse.wheel({deltaY: -100});
    await frames(tab);
    const wheelMs = Date.now() - t;
    t = Date.now();
    await tab.click('#conduit-table thead th:nth-child(8)');
    const sortMs = Date.now() - t;
    const heapMB = Math.round((await tab.metrics()).JSHeapUsedSize / 1e6);
    console.log(JSON.stringify({page: path.basename(page), ready, dragMs, wheelMs, sortMs, heapMB, ...memory(browser), errors}));
    await browser.close();
  }
})().catch((e) => { console.error(e); process.exit(1); });
