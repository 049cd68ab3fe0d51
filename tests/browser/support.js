'use strict';
// What the browser tests and the benchmark share: the site served on
// localhost, Debian's chromium driven by playwright-core, waits that poll
// for their condition with a deadline.
const fs = require('node:fs');
const path = require('node:path');
const { execFileSync } = require('node:child_process');
const { chromium } = require('playwright-core');
const { startServer } = require('../../scripts/serve-web.js');

const DEADLINE_MS = 20000;

function findChromium() {
  for (const name of ['chromium', 'chromium-browser']) {
    try {
      return execFileSync('sh', ['-c', `command -v ${name}`], { encoding: 'utf8' }).trim();
    } catch { /* the next name */ }
  }
  throw new Error('no chromium on PATH (apt-get install chromium)');
}

// The site on a free port, a headless browser and one page on it, with
// every request, download and error it makes recorded.
async function openSite(site) {
  if (!fs.existsSync(path.join(site, 'make_tvr.wasm'))) throw new Error(`no web build in ${site}`);
  const { server, url } = await startServer(site);
  const browser = await chromium.launch({
    executablePath: findChromium(),
    headless: true,
    // Chromium refuses its sandbox under root; playwright then passes
    // --no-sandbox.
    chromiumSandbox: process.getuid() !== 0,
    args: ['--disable-gpu', '--disable-quic', '--no-first-run', '--disable-background-networking',
      '--disable-component-update', '--disable-sync'],
  });
  const context = await browser.newContext({ acceptDownloads: true, viewport: { width: 1400, height: 1000 } });
  const site_ = { server, url, browser, context, requests: [], errors: [], downloads: [] };
  context.on('request', (r) => site_.requests.push(r.url()));
  const page = await context.newPage();
  page.on('pageerror', (e) => site_.errors.push(String(e) + (process.env.STACKS ? e.stack : '')));
  page.on('console', (m) => { if (m.type() === 'error') site_.errors.push(m.text()); });
  page.on('dialog', (d) => { site_.errors.push('dialog: ' + d.message()); d.dismiss(); });
  page.on('download', (d) => site_.downloads.push(d));
  site_.page = page;
  site_.close = async () => { await browser.close(); server.close(); };
  return site_;
}

const waitFor = (page, fn, arg, timeout = DEADLINE_MS) => page.waitForFunction(fn, arg, { timeout, polling: 10 });

module.exports = { openSite, waitFor, DEADLINE_MS };
