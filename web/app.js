'use strict';
// make_tvr's page: the interactive program on the canvas, and the command
// line as a form, both over one working folder. The module (make_tvr.js,
// make_tvr.wasm) is compiled once; every run gets a fresh instance whose
// main the page calls, so nothing of one run's C++ state reaches the next.

const WORK = '/work';
const SETTINGS = 'make_tvr.cfg';
const SETTINGS_KEY = 'make_tvr.cfg';  // localStorage: the settings file, base64

const $ = (id) => document.getElementById(id);
const sameName = (a, b) => a.toUpperCase() === b.toUpperCase();
// What the tests and the benchmark read.
const page = window.makeTvr = { runs: [], firstPaintMs: null, keyAt: 0, paintAt: 0, paints: 0 };

// ---- the working folder: name -> bytes, kept while the page is open ----

const folder = new Map();

function folderName(name) {
  for (const known of folder.keys()) if (sameName(known, name)) return known;
  return null;
}

// A file comes in under its own name, replacing the one the program would
// take for it (names are matched without regard to letter case).
function putFile(name, bytes) {
  const known = folderName(name);
  if (known !== null) folder.delete(known);
  folder.set(name, bytes);
  if (sameName(name, SETTINGS)) localStorage.setItem(SETTINGS_KEY, toBase64(bytes));
}

function toBase64(bytes) {
  let s = '';
  for (let i = 0; i < bytes.length; i += 0x8000) s += String.fromCharCode(...bytes.subarray(i, i + 0x8000));
  return btoa(s);
}
const fromBase64 = (text) => Uint8Array.from(atob(text), (c) => c.charCodeAt(0));

function loadSettings() {
  const saved = localStorage.getItem(SETTINGS_KEY);
  if (saved !== null) folder.set(SETTINGS, fromBase64(saved));
}

function downloadLink(name, bytes) {
  const link = document.createElement('a');
  link.href = URL.createObjectURL(new Blob([bytes], { type: 'application/octet-stream' }));
  link.download = name;
  link.textContent = name;
  return link;
}

function showFolder() {
  const list = $('folder');
  list.replaceChildren();
  const names = [...folder.keys()].sort();
  for (const name of names) {
    const item = document.createElement('li');
    const remove = document.createElement('button');
    remove.type = 'button';
    remove.textContent = 'remove';
    remove.addEventListener('click', () => {
      folder.delete(name);
      if (sameName(name, SETTINGS)) localStorage.removeItem(SETTINGS_KEY);
      showFolder();
    });
    item.append(downloadLink(name, folder.get(name)), ` ${folder.get(name).length} bytes `, remove);
    list.append(item);
  }
  for (const select of [$('file'), ...document.querySelectorAll('select.files')]) {
    const chosen = select.value;
    const first = select.id === 'file' ? [] : [''];
    select.replaceChildren(...[...first, ...names].map((n) => new Option(n || '(standard VGA)', n)));
    if ([...first, ...names].includes(chosen)) select.value = chosen;
  }
}

// Offers a file the program wrote as a download at once.
function offer(name, bytes) {
  const link = downloadLink(name, bytes);
  document.body.append(link);
  link.click();
  link.remove();
}

// Reading a chosen or dropped file is asynchronous: a run started meanwhile
// waits for it.
let adding = Promise.resolve();
function addFiles(files) {
  const list = [...files];
  adding = adding.then(async () => {
    for (const file of list) putFile(file.name, new Uint8Array(await file.arrayBuffer()));
    showFolder();
  });
  return adding;
}

// ---- runs ----

let compiled = null;
const compileOnce = () => (compiled ??= WebAssembly.compileStreaming(fetch('make_tvr.wasm')));

// A fresh module with the folder in its file system, its main not yet run.
// hooks: paintFrame, showStatus, bell (the browser front end's calls).
async function instantiate(lines, hooks = {}) {
  await adding;
  const wasm = await compileOnce();
  let ended;
  const exited = new Promise((resolve) => { ended = resolve; });
  const mod = await createMakeTvr({
    ...hooks,
    print: (text) => lines.push({ stream: 'out', text }),
    printErr: (text) => lines.push({ stream: 'err', text }),
    instantiateWasm(imports, receive) {
      WebAssembly.instantiate(wasm, imports).then((instance) => receive(instance, wasm));
      return {};
    },
    // The program's real end (exit), not main's first yield to the browser.
    onExit: (code) => ended(code),
    // Stops the runtime from showing a crash in a browser alert.
    onAbort: (what) => ended({ abort: String(what) }),
  });
  mod.FS.mkdir(WORK);
  mod.FS.chdir(WORK);
  for (const [name, bytes] of folder) mod.FS.writeFile(name, bytes);
  return { mod, exited };
}

// What the run left in its folder that differs from what went in.
function takeChanges(mod, seen) {
  const changed = [];
  for (const name of mod.FS.readdir(WORK)) {
    if (name === '.' || name === '..') continue;
    const path = WORK + '/' + name;
    const stat = mod.FS.stat(path);
    if (!mod.FS.isFile(stat.mode)) continue;
    const stamp = stat.mtime.getTime() + ':' + stat.size;
    if (seen.get(name) === stamp) continue;
    seen.set(name, stamp);
    const bytes = mod.FS.readFile(path);
    const known = folder.get(name);
    if (known && known.length === bytes.length && known.every((b, i) => b === bytes[i])) continue;
    putFile(name, bytes);
    changed.push(name);
  }
  if (changed.length) showFolder();
  return changed;
}

function stamps(mod) {
  const seen = new Map();
  for (const name of folder.keys()) {
    const stat = mod.FS.stat(WORK + '/' + name);
    seen.set(name, stat.mtime.getTime() + ':' + stat.size);
  }
  return seen;
}

// Starts main; an exception other than the exit is a crash of the run.
function start(mod, args, lines) {
  try {
    mod.callMain(args);
    return true;
  } catch (e) {
    lines.push({ stream: 'err', text: String(e) });
    return false;
  }
}

// ---- the screen: the program's or view's, one at a time ----

const canvas = $('screen');
const context = canvas.getContext('2d');
let screenRun = null;  // { mod, kind } while a run owns the canvas

function fitCanvas() {
  const box = $('screen-box');
  const room = Math.min((window.innerWidth - 32) / 640, (window.innerHeight - 120) / 480);
  const scale = Math.max(1, Math.floor(room));
  box.style.width = 640 * scale + 'px';
  box.style.height = 480 * scale + 'px';
  canvas.style.width = canvas.width * scale + 'px';
  canvas.style.height = canvas.height * scale + 'px';
  page.scale = scale;
}
window.addEventListener('resize', fitCanvas);

function paintFrame(mod, pointer, width, height) {
  if (screenRun?.mod !== mod) return;
  if (canvas.width !== width || canvas.height !== height) {
    canvas.width = width;
    canvas.height = height;
    fitCanvas();
  }
  // A copy: memory growth may replace the buffer under a view.
  const pixels = new Uint8ClampedArray(mod.HEAPU8.buffer, pointer, width * height * 4).slice();
  context.putImageData(new ImageData(pixels, width, height), 0, 0);
  page.paintAt = performance.now();
  page.paints++;
  page.firstPaintMs ??= page.paintAt;
}

function screenHooks(holder) {
  return {
    paintFrame: (pointer, width, height) => paintFrame(holder.mod, pointer, width, height),
    showStatus: (text) => { if (screenRun?.mod === holder.mod) $('status-line').textContent = text; },
    bell: () => {
      const box = $('screen-box');
      box.animate([{ boxShadow: '0 0 0 4px #ff5' }, { boxShadow: 'none' }], { duration: 200 });
    },
  };
}

// Takes the canvas from the run that has it: that run sleeps for good.
function releaseScreen() {
  if (!screenRun) return;
  screenRun.mod.halted = true;
  screenRun = null;
}

// Runs a module on the canvas (the interactive program, or view) until it
// ends; the folder takes what it writes as it writes it.
async function runOnScreen(kind, args) {
  releaseScreen();
  $('run-state').textContent = kind === 'program' ? 'starting' : 'view ' + args[1];
  $('status-line').textContent = '';
  const lines = [];
  const holder = {};
  const { mod, exited } = await instantiate(lines, screenHooks(holder));
  holder.mod = mod;
  const run = { mod, kind };
  screenRun = run;
  const seen = stamps(mod);
  const watch = setInterval(() => {
    for (const name of takeChanges(mod, seen)) if (/\.tvr$/i.test(name)) offer(name, folder.get(name));
  }, 50);
  if (kind === 'program') $('run-state').textContent = 'running: the keys go to the program';
  canvas.focus();
  const code = start(mod, args, lines) ? await exited : -1;
  clearInterval(watch);
  if (screenRun !== run) return;  // another run took the screen
  for (const name of takeChanges(mod, seen)) if (/\.tvr$/i.test(name)) offer(name, folder.get(name));
  screenRun = null;
  const outcome = typeof code === 'object' ? 'stopped by an error: ' + code.abort
    : code === 255 ? 'stopped with Ctrl-C' : 'ended (exit code ' + code + ')';
  $('run-state').textContent = (kind === 'program' ? 'The program ' : 'view ') + outcome;
  if (kind === 'view') showMessages(['view', ...args.slice(1)], lines, code);
  else if (lines.length) showMessages(null, lines, code);
  page.runs.push({ kind, args, code, lines });
}

const runProgram = () => runOnScreen('program', []);

// Keys go to the program on the canvas, except where the page's own fields
// take them.
document.addEventListener('keydown', (e) => {
  if (!screenRun || e.target.closest?.('input, select, textarea, button')) return;
  const { mod } = screenRun;
  if (mod.halted) return;
  mod.stringToUTF8(e.key, mod._BrowserKeyName(), 32);
  const taken = mod._BrowserKey(e.ctrlKey || e.metaKey, e.altKey, e.shiftKey);
  if (!taken) return;
  e.preventDefault();
  page.keyAt = performance.now();
  mod.wake?.();
});

// ---- the command line ----

function commandArgs() {
  const sub = $('subcommand').value;
  const args = [sub];
  const file = $('file').value;
  if (file) args.push(file);
  for (const field of document.querySelectorAll(`fieldset[data-for="${sub}"] [name]`)) {
    if (field.type === 'checkbox') {
      if (field.checked) args.push(field.name);
    } else if (field.value.trim() !== '') {
      args.push(field.name, field.value.trim());
    }
  }
  // The page's own folder: files are replaced as they would be with -f.
  if (sub === 'convert' || sub === 'unpack') args.push('-f');
  args.push(...[...$('extra').value.matchAll(/"([^"]*)"|(\S+)/g)].map((m) => m[1] ?? m[2]));
  return args;
}

function showMessages(args, lines, code) {
  $('command-line').textContent = args ? 'make_tvr ' + args.join(' ') : '';
  const box = $('messages');
  box.replaceChildren();
  for (const line of lines) {
    const span = document.createElement('span');
    if (line.stream === 'err') span.className = 'error';
    span.textContent = line.text + '\n';
    box.append(span);
  }
  if (typeof code === 'object') box.append('stopped by an error: ' + code.abort + '\n');
  else if (code !== 0) box.append('(exit code ' + code + ')\n');
}

// info --json as a table of the frames.
function showInfoTable(lines) {
  const table = $('info-table');
  table.hidden = true;
  table.replaceChildren();
  let info;
  try { info = JSON.parse(lines.filter((l) => l.stream === 'out').map((l) => l.text).join('\n')); } catch { return; }
  if (!info?.frames) return;
  const columns = ['offset', 'width', 'height', ...(info.frames.some((f) => 'x' in f) ? ['x', 'y'] : [])];
  const head = table.createTHead().insertRow();
  for (const c of ['frame', ...columns]) head.append(Object.assign(document.createElement('th'), { textContent: c }));
  const body = table.createTBody();
  info.frames.forEach((frame, i) => {
    const row = body.insertRow();
    for (const v of [i + 1, ...columns.map((c) => frame[c])]) row.insertCell().textContent = v;
  });
  table.hidden = false;
}

async function runCommand(args) {
  $('run-command').disabled = true;
  try {
    if (args[0] === 'view') {
      $('command-line').textContent = 'make_tvr ' + args.join(' ');
      $('messages').replaceChildren();
      await runOnScreen('view', args);
      return;
    }
    const lines = [];
    const { mod, exited } = await instantiate(lines);
    const seen = stamps(mod);
    const code = start(mod, args, lines) ? await exited : -1;
    const written = takeChanges(mod, seen);
    for (const name of written) offer(name, folder.get(name));
    showMessages(args, lines, code);
    if (args[0] === 'info' && args.includes('--json') && code === 0) showInfoTable(lines);
    else $('info-table').hidden = true;
    page.runs.push({ kind: 'command', args, code, lines, written });
  } finally {
    $('run-command').disabled = false;
  }
}

// ---- wiring ----

function showFieldsets() {
  for (const set of document.querySelectorAll('fieldset[data-for]')) set.hidden = set.dataset.for !== $('subcommand').value;
}
$('subcommand').addEventListener('change', showFieldsets);
$('command').addEventListener('submit', (e) => {
  e.preventDefault();
  runCommand(commandArgs());
});
$('files').addEventListener('change', (e) => { addFiles(e.target.files); e.target.value = ''; });
document.addEventListener('dragover', (e) => { e.preventDefault(); document.body.classList.add('drop-over'); });
document.addEventListener('dragleave', () => document.body.classList.remove('drop-over'));
document.addEventListener('drop', (e) => {
  e.preventDefault();
  document.body.classList.remove('drop-over');
  addFiles(e.dataTransfer.files);
});
$('restart').addEventListener('click', runProgram);
canvas.addEventListener('mousedown', () => canvas.focus());

page.runCommand = runCommand;
// The module that has the canvas, for the tests.
page.screen = () => screenRun?.mod ?? null;
loadSettings();
showFolder();
showFieldsets();
fitCanvas();
runProgram();
