'use strict';
// make_tvr's page in headless Chromium: the interactive program typed on
// the keyboard, the canvas against the window's drawing, the working folder
// and its settings, the command line's form against the native make_tvr.
// Every wait polls for its condition with a deadline.
const { test, before, after } = require('node:test');
const assert = require('node:assert/strict');
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');
const { execFileSync } = require('node:child_process');
const { openSite, waitFor, DEADLINE_MS } = require('./support.js');

const env = (name) => {
  const value = process.env[name];
  if (!value) throw new Error(`${name} is not set (ctest sets it)`);
  return value;
};
const SITE = path.resolve(process.env.SITE ?? path.join(__dirname, '..', '..', 'build-web', 'site'));
const MAKE_TVR = env('MAKE_TVR');
const GOLDEN = fs.readFileSync(env('GOLDEN'));

let site, page, scratch;

// The bundled sample (HERO.PCX, make_tvr.cfg) and native files made from it.
function makeFixtures() {
  scratch = fs.mkdtempSync(path.join(os.tmpdir(), 'make_tvr-browser-'));
  execFileSync(env('MAKE_SAMPLE'), [], { cwd: scratch });
  fs.writeFileSync(path.join(scratch, 'hero.tvr'), GOLDEN);
  execFileSync(MAKE_TVR, ['unpack', 'hero.tvr', '-o', 'sheet.png'], { cwd: scratch });
}
const scratchFile = (name) => fs.readFileSync(path.join(scratch, name));
const native = (args) => execFileSync(MAKE_TVR, args, { cwd: scratch });

before(async () => {
  makeFixtures();
  site = await openSite(SITE);
  page = site.page;
  await page.goto(site.url);
});

after(async () => {
  await site?.close();
  if (scratch) fs.rmSync(scratch, { recursive: true, force: true });
});

const state = () => page.evaluate(() => document.getElementById('run-state').textContent);
const waitForState = (pattern) =>
  waitFor(page, (p) => new RegExp(p).test(document.getElementById('run-state').textContent), pattern.source);

// What the front end last drew: the text page and its cursor (BrowserDrawnScreen).
const drawnText = () => page.evaluate(() => {
  const run = window.makeTvr.screen();
  const at = run._BrowserDrawnScreen();
  return Array.from(run.HEAPU8.subarray(at, at + 4000).filter((_, i) => i % 2 === 0), (c) => String.fromCharCode(c)).join('');
});
const waitForText = (text) => waitFor(page, (t) => {
  const run = window.makeTvr.screen();
  if (!run) return false;
  const at = run._BrowserDrawnScreen();
  let s = '';
  for (let i = 0; i < 4000; i += 2) s += String.fromCharCode(run.HEAPU8[at + i]);
  return s.includes(t);
}, text);

async function press(keys) {
  for (const key of keys) await page.keyboard.press(key);
}
const repeat = (key, n) => Array(n).fill(key);

// Puts files into the working folder through the file button.
async function choose(files) {
  await page.setInputFiles('#files', files.map(([name, buffer]) => ({ name, mimeType: 'application/octet-stream', buffer })));
  await waitFor(page, (names) => names.every((n) => [...document.querySelectorAll('#folder a')].some((a) => a.download === n)),
    files.map(([name]) => name));
}

async function nextDownload(count) {
  await waitFor(page, () => true); // let the page's events run
  const deadline = Date.now() + DEADLINE_MS;
  while (site.downloads.length < count) {
    if (Date.now() > deadline) throw new Error(`no download (${site.downloads.length} of ${count})`);
    await page.waitForEvent('download', { timeout: DEADLINE_MS }).catch(() => {});
  }
  const d = site.downloads[count - 1];
  return { name: d.suggestedFilename(), bytes: fs.readFileSync(await d.path()) };
}

test('the title and the menu are drawn pixel for pixel as the window draws them', async () => {
  await waitFor(page, () => window.makeTvr.paints > 0);
  for (const step of ['title', 'menu']) {
    if (step === 'menu') {
      await page.keyboard.press('x');
      await waitForText('FILE NAME');
    }
    // The canvas and what was drawn in it, read in one go.
    const { canvas, record, width, height } = await page.evaluate(() => {
      const run = window.makeTvr.screen();
      const c = document.getElementById('screen');
      const at = run._BrowserDrawnScreen();
      return {
        canvas: Array.from(c.getContext('2d').getImageData(0, 0, c.width, c.height).data),
        record: Array.from(run.HEAPU8.subarray(at, at + run._BrowserDrawnScreenSize())),
        width: c.width,
        height: c.height,
      };
    });
    assert.deepEqual([width, height], [640, 400], step);
    const recordPath = path.join(scratch, `${step}.screen`), outPath = path.join(scratch, `${step}.rgba`);
    fs.writeFileSync(recordPath, Buffer.from(record));
    execFileSync(env('RENDER_REFERENCE'), [recordPath, outPath]);
    const reference = fs.readFileSync(outPath);
    const got = Buffer.from(canvas);
    assert.equal(got.length, reference.length, step);
    const first = got.findIndex((b, i) => b !== reference[i]);
    assert.equal(first, -1, `${step}: first different pixel at x ${(first / 4) % 640}, y ${Math.floor(first / 2560)}`);
    // The screen is not all one colour: the comparison compared something.
    assert.ok(new Set(canvas.filter((_, i) => i % 4 === 2)).size > 2, step);
  }
  // Shown whole at a whole scale.
  const box = await page.evaluate(() => {
    const r = document.getElementById('screen').getBoundingClientRect();
    return { w: r.width, h: r.height, scale: window.makeTvr.scale };
  });
  assert.ok(Number.isInteger(box.scale) && box.scale >= 1);
  assert.deepEqual([box.w, box.h], [640 * box.scale, 400 * box.scale]);
});

test('the bundled sample, converted with keys typed on the keyboard, downloads the golden file', async () => {
  await choose([['HERO.PCX', scratchFile('HERO.PCX')], ['make_tvr.cfg', scratchFile('make_tvr.cfg')]]);
  await page.click('#restart');
  await waitForText('Tavrel');
  await page.locator('#screen').focus();
  const downloadsBefore = site.downloads.length;
  await page.keyboard.press('x');
  await waitForText('HERO');
  await press([...repeat('ArrowDown', 16), 'Enter']);
  await waitFor(page, () => /^frame 1 of 8/.test(document.getElementById('status-line').textContent));
  assert.equal(await page.evaluate(() => document.getElementById('screen').height), 480);
  await press(repeat(' ', 7));
  await waitFor(page, () => /^frame 8 of 8/.test(document.getElementById('status-line').textContent));
  assert.equal(site.downloads.length, downloadsBefore, 'nothing written before the last frame');
  await page.keyboard.press(' ');
  const file = await nextDownload(downloadsBefore + 1);
  assert.equal(file.name, 'HERO.tvr');
  assert.ok(file.bytes.equals(GOLDEN), 'HERO.tvr differs from the golden file');
  await waitForState(/ended \(exit code 0\)/);
  const run = await page.evaluate(() => window.makeTvr.runs.at(-1));
  assert.deepEqual(run.lines.map((l) => l.text), ['make_tvr: wrote HERO.tvr: 8 frames of 32x48 pixels, 6227 bytes']);
});

test('a reload keeps the settings: the menu starts from them', async () => {
  const saved = await page.evaluate(() => localStorage.getItem('make_tvr.cfg'));
  assert.ok(Buffer.from(saved, 'base64').equals(scratchFile('make_tvr.cfg')));
  await page.reload();
  await waitFor(page, () => window.makeTvr.paints > 0);
  await page.keyboard.press('x');
  await waitForText('HERO');
  const folder = await page.evaluate(() => [...document.querySelectorAll('#folder a')].map((a) => a.download));
  assert.deepEqual(folder, ['make_tvr.cfg']);
});

test('Ctrl-C stops the program at once and it starts again', async () => {
  await choose([['hero.pcx', scratchFile('HERO.PCX')]]);
  await page.click('#restart');
  await waitForText('Tavrel');
  await page.locator('#screen').focus();
  const downloadsBefore = site.downloads.length;
  await press(['x', ...repeat('ArrowDown', 16), 'Enter', ' ']);
  await waitFor(page, () => /^frame 2 of 8/.test(document.getElementById('status-line').textContent));
  await page.keyboard.press('Control+c');
  await waitForState(/stopped with Ctrl-C/);
  assert.equal(site.downloads.length, downloadsBefore);
  assert.deepEqual((await page.evaluate(() => window.makeTvr.runs.at(-1))).lines.map((l) => l.text), ['^C']);
  await page.click('#restart');
  await waitForText('Tavrel');
  assert.match(await state(), /^running/);
});

// Runs the form with the fields given (name -> value) and gives the run.
async function runForm(subcommand, file, fields = {}) {
  const before = await page.evaluate(() => window.makeTvr.runs.length);
  await page.selectOption('#subcommand', subcommand);
  await page.selectOption('#file', file);
  for (const [name, value] of Object.entries(fields)) {
    const field = page.locator(`fieldset[data-for="${subcommand}"] [name="${name}"]`);
    if (typeof value === 'boolean') await field.setChecked(value);
    else if (await field.evaluate((e) => e.tagName === 'SELECT')) await field.selectOption(value);
    else await field.fill(value);
  }
  await page.click('#run-command');
  await waitFor(page, (n) => window.makeTvr.runs.length > n, before);
  const run = await page.evaluate(() => window.makeTvr.runs.at(-1));
  const text = (stream) => run.lines.filter((l) => l.stream === stream).map((l) => l.text).join('\n');
  return { ...run, out: text('out'), err: text('err'), messages: await page.locator('#messages').textContent() };
}

test('the form runs the command line: convert, info, unpack give what make_tvr gives', async (t) => {
  await choose([['sheet.png', scratchFile('sheet.png')]]);
  const options = { '--frame': '32x48', '--grid': 'fill', '--header': 'all', '--position': '160,100', '--time-gap': '3',
    '--colors': 'exact' };

  await t.test('convert of a PNG sheet writes the bytes make_tvr convert writes', async () => {
    const downloadsBefore = site.downloads.length;
    const run = await runForm('convert', 'sheet.png', { ...options, '-o': 'web.tvr' });
    assert.equal(run.code, 0, run.messages);
    native(['convert', 'sheet.png', '--frame', '32x48', '--grid', 'fill', '--header', 'all',
      '--position', '160,100', '--time-gap', '3', '--colors', 'exact', '-o', 'native.tvr', '-f']);
    const file = await nextDownload(downloadsBefore + 1);
    assert.equal(file.name, 'web.tvr');
    assert.ok(file.bytes.equals(scratchFile('native.tvr')));
    fs.writeFileSync(path.join(scratch, 'web.tvr'), file.bytes);
  });

  await t.test('info --json prints what make_tvr info --json prints, and the table shows its frames', async () => {
    const run = await runForm('info', 'web.tvr', { '--json': true });
    assert.equal(run.code, 0, run.messages);
    const expected = JSON.parse(native(['info', '--json', 'web.tvr']).toString());
    assert.deepEqual(JSON.parse(run.out), expected);
    const rows = await page.evaluate(() => [...document.querySelectorAll('#info-table tbody tr')]
      .map((r) => [...r.cells].map((c) => Number(c.textContent))));
    assert.deepEqual(rows, expected.frames.map((f, i) => [i + 1, f.offset, f.width, f.height, f.x, f.y]));
  });

  await t.test('unpack downloads the sheet as PNG and its settings', async () => {
    const downloadsBefore = site.downloads.length;
    const run = await runForm('unpack', 'web.tvr', { '-o': 'again.png', '--config-out': 'again.cfg' });
    assert.equal(run.code, 0, run.messages);
    await nextDownload(downloadsBefore + 2);
    const got = Object.fromEntries(await Promise.all(site.downloads.slice(downloadsBefore).map(async (d) =>
      [d.suggestedFilename(), fs.readFileSync(await d.path())])));
    native(['unpack', 'web.tvr', '-o', 'again.png', '--config-out', 'again.cfg', '-f']);
    assert.deepEqual(Object.keys(got).sort(), ['again.cfg', 'again.png']);
    assert.ok(got['again.png'].equals(scratchFile('again.png')));
    assert.ok(got['again.cfg'].equals(scratchFile('again.cfg')));
  });
});

test('a damaged sheet or animation file shows the message in the page, and the page keeps working', async () => {
  const damagedPng = scratchFile('sheet.png').subarray(0, 200);
  await choose([['broken.png', damagedPng], ['broken.tvr', GOLDEN.subarray(0, 1000)]]);
  const convert = await runForm('convert', 'broken.png', { '-o': 'broken-out.tvr' });
  assert.equal(convert.code, 1);
  assert.match(convert.messages, /^make_tvr: broken\.png: /m);
  const expected = (args) => {
    try { native(args); } catch (e) { return e.stderr.toString().trim(); }
    throw new Error('make_tvr took the damaged file');
  };
  fs.writeFileSync(path.join(scratch, 'broken.tvr'), GOLDEN.subarray(0, 1000));
  const info = await runForm('info', 'broken.tvr', { '--json': false });
  assert.equal(info.code, 1);
  assert.equal(info.err, expected(['info', 'broken.tvr']));
  assert.ok(info.messages.includes(info.err));
  // A damaged picture in the interactive program: its own notice, no crash.
  await choose([['BROKEN.PCX', scratchFile('HERO.PCX').subarray(0, 300)]]);
  const good = await runForm('info', 'web.tvr');
  assert.equal(good.code, 0);
  assert.deepEqual(site.errors, []);
});

test('view plays an animation file on the canvas with its keys', async () => {
  await page.selectOption('#subcommand', 'view');
  await page.selectOption('#file', 'web.tvr');
  await page.locator('fieldset[data-for="view"] [name="--fps"]').fill('70');
  await page.click('#run-command');
  await waitFor(page, () => /frame \d+ of 8/.test(document.getElementById('status-line').textContent));
  assert.equal(await page.evaluate(() => document.getElementById('screen').height), 480);
  await page.locator('#screen').focus();
  await page.keyboard.press(' ');
  await page.keyboard.press('End');
  await waitFor(page, () => /frame 8 of 8/.test(document.getElementById('status-line').textContent));
  await page.keyboard.press('Home');
  await waitFor(page, () => /frame 1 of 8/.test(document.getElementById('status-line').textContent));
  await page.keyboard.press('Escape');
  await waitForState(/view ended \(exit code 0\)/);
});

test('the page asked only its own server for anything, and raised no error', () => {
  assert.ok(site.requests.length > 0);
  const foreign = site.requests.filter((u) => !u.startsWith(site.url) && !u.startsWith('blob:') && !u.startsWith('data:'));
  assert.deepEqual(foreign, []);
  assert.deepEqual(site.errors, []);
});
