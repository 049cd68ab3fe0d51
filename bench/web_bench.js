'use strict';
// The page's speed and size (scripts/bench_web.sh): page open to the title
// screen with an empty cache, the site's bytes (and gzip'd), the 1000-frame
// job (a 640x480 sheet into 1000 frames of 16x8) in the page against the
// native make_tvr convert, and a key in the menu to its frame on the canvas.
//   node bench/web_bench.js SITE MAKE_TVR
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');
const zlib = require('node:zlib');
const { execFileSync } = require('node:child_process');
const { openSite, waitFor } = require('../tests/browser/support.js');

const [site, makeTvr] = process.argv.slice(2).map((p) => path.resolve(p));
const median = (v) => [...v].sort((a, b) => a - b)[Math.floor(v.length / 2)];

(async () => {
  let total = 0, gz = 0;
  for (const name of fs.readdirSync(site)) {
    const bytes = fs.readFileSync(path.join(site, name));
    total += bytes.length;
    gz += zlib.gzipSync(bytes, { level: 9 }).length;
  }
  console.log(`site files: ${(total / 1e6).toFixed(2)} MB, gzip -9 ${(gz / 1e6).toFixed(2)} MB`);

  // The sheet: the sample's picture unpacked from 1000 frames of 16x8.
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'make_tvr-webbench-'));
  const frame = Buffer.alloc(70);
  frame.writeUInt16LE(15, 0); frame.writeUInt16LE(7, 2);
  for (let i = 4; i < 68; i++) frame[i] = (i * 37) & 0xff;
  const tvr = Buffer.concat(Array.from({ length: 1000 }, (_, i) => { const f = Buffer.from(frame); f[4] = i & 0xff; return f; }));
  fs.writeFileSync(path.join(dir, 'big.tvr'), tvr);
  execFileSync(makeTvr, ['unpack', 'big.tvr', '-o', 'big.png', '--columns', '40'], { cwd: dir });
  const args = ['convert', 'big.png', '--frame', '16x8', '--grid', '40x25', '-o', 'out.tvr', '-f'];
  const nativeMs = [];
  for (let i = 0; i < 11; i++) {
    const t = process.hrtime.bigint();
    execFileSync(makeTvr, args, { cwd: dir });
    nativeMs.push(Number(process.hrtime.bigint() - t) / 1e6);
  }

  const opens = [];
  let s;
  for (let i = 0; i < 5; i++) {
    s = await openSite(site);  // a new browser: an empty cache
    const t = Date.now();
    await s.page.goto(s.url);
    await waitFor(s.page, () => window.makeTvr.paints > 0);
    opens.push({ wall: Date.now() - t, nav: await s.page.evaluate(() => window.makeTvr.firstPaintMs) });
    if (i < 4) await s.close();
  }
  console.log(`page open to the title: median ${median(opens.map((o) => o.nav)).toFixed(0)} ms after navigation start ` +
    `(${median(opens.map((o) => o.wall))} ms from goto)`);

  const page = s.page;
  await page.setInputFiles('#files', { name: 'big.png', mimeType: 'image/png', buffer: fs.readFileSync(path.join(dir, 'big.png')) });
  await waitFor(page, () => [...document.querySelectorAll('#folder a')].some((a) => a.download === 'big.png'));
  const webMs = await page.evaluate(async (args) => {
    const times = [];
    for (let i = 0; i < 11; i++) {
      const t = performance.now();
      await window.makeTvr.runCommand(args);
      times.push(performance.now() - t);
      if (window.makeTvr.runs.at(-1).code !== 0) throw new Error(JSON.stringify(window.makeTvr.runs.at(-1)));
    }
    return times;
  }, args);
  const n = median(nativeMs), w = median(webMs);
  console.log(`1000-frame convert: native ${n.toFixed(1)} ms, page ${w.toFixed(1)} ms (${(w / n).toFixed(2)}x)`);

  // Keys in the menu: keydown to the frame painted.
  await page.locator('#screen').focus();
  await page.keyboard.press('x');
  await waitFor(page, () => window.makeTvr.paints > 2);
  const keyMs = [];
  for (let i = 0; i < 40; i++) {
    const before = await page.evaluate(() => window.makeTvr.paints);
    await page.keyboard.press(i % 2 ? 'ArrowUp' : 'ArrowDown');
    await waitFor(page, (b) => window.makeTvr.paints > b && window.makeTvr.paintAt >= window.makeTvr.keyAt, before);
    keyMs.push(await page.evaluate(() => window.makeTvr.paintAt - window.makeTvr.keyAt));
  }
  console.log(`menu key to its frame on the canvas: median ${median(keyMs).toFixed(2)} ms, max ${Math.max(...keyMs).toFixed(2)} ms`);
  await s.close();
  fs.rmSync(dir, { recursive: true, force: true });
})().catch((e) => { console.error(e); process.exit(1); });
