// The page's zmatch-export against the desktop's, on many designs: the module the page serves
// (SITE_DIR/zmatch-export.js and .wasm), loaded by Node.js, run as the page's worker runs it (a
// fresh instance per run, the design written into its file system in memory as design.zmatch,
// the desktop's arguments), must give the desktop tool's status, messages and output file byte
// for byte, for every export the page offers, and, where a design has a measured load beside it
// (NAME.s1p or NAME.s2p), for the table, Touchstone file and plot over that load too. The
// designs: COUNT random ones drawn by RANDOM_DESIGNS from a fixed seed, every *.zmatch kept in
// the repository's data/, docs/, tests/ and fuzz/seeds-design/, and one of those cut short.
//   node agree-test.js SITE_DIR RUN_DIR RANDOM_DESIGNS REPOSITORY WORK_DIR [COUNT]
//   (RUN_DIR: the desktop build's, with zmatch-export)
'use strict';
const fs = require('fs');
const path = require('path');
const {execFileSync, spawnSync} = require('child_process');
const {check, finish} = require('./driver');

const [siteDir, runDir, randomDesigns, repository, workDir] = process.argv.slice(2, 7).map((a) => path.resolve(a));
const count = Number(process.argv[7] || 150);
const Seed = '20261213';

// The page's downloads (web/tools.js), then the measured load's.
const DesignName = 'design.zmatch';
const Kinds = [
  {kind: 'spice --subckt', args: ['spice', DesignName, '--subckt'], file: 'design.cir'},
  {kind: 'touchstone', args: ['touchstone', DesignName], file: 'design.s2p'},
  {kind: 'table', args: ['table', DesignName], file: 'design-nodes.csv'},
  {kind: 'table --elements', args: ['table', DesignName, '--elements'], file: 'design-elements.csv'},
  {kind: 'plot', args: ['plot', DesignName], file: 'design-plot.svg'},
];
const LoadKinds = (load) => [
  {kind: 'table --load', args: ['table', DesignName, '--load', load], file: 'loaded.csv'},
  {kind: 'touchstone --load', args: ['touchstone', DesignName, '--load', load], file: 'loaded.s1p'},
  {kind: 'plot --load', args: ['plot', DesignName, '--load', load], file: 'loaded.svg'},
];

// ---- The two tools ----

// The module is compiled once; each run gets an instance of its own, as in the page's worker.
const factory = require(path.join(siteDir, 'zmatch-export.js'));
const compiled = new WebAssembly.Module(fs.readFileSync(path.join(siteDir, 'zmatch-export.wasm')));

async function pageRun(files, args, output) {
  const out = [], err = [];
  const module = await factory({
    noInitialRun: true,
    print: (line) => out.push(line),
    printErr: (line) => err.push(line),
    // An exit() inside the tool ends the run, as in the worker, not this script.
    quit: (status, toThrow) => {
      throw toThrow;
    },
    instantiateWasm: (imports, receive) => {
      const instance = new WebAssembly.Instance(compiled, imports);
      receive(instance, compiled);
      return instance.exports;
    },
  });
  // The runtime's own handlers for Node.js, added again by each instance: this script has none.
  for (const event of ['uncaughtException', 'unhandledRejection']) process.removeAllListeners(event);
  for (const [name, bytes] of Object.entries(files)) module.FS.writeFile(name, bytes);
  const status = module.callMain(args);
  let bytes = null;
  try {
    // Made readable first, as the worker does: the C library's umask in the module is 0777.
    module.FS.chmod(output, 0o644);
    bytes = Buffer.from(module.FS.readFile(output));
  } catch (e) {
    // not written
  }
  const text = (lines) => lines.map((line) => line + '\n').join('');
  return {status, out: text(out), err: text(err), bytes};
}

function desktopRun(folder, args, output) {
  fs.rmSync(path.join(folder, output), {force: true});
  const run = spawnSync(path.join(runDir, 'zmatch-export'), args, {cwd: folder, encoding: 'latin1'});
  const file = path.join(folder, output);
  return {status: run.status, out: run.stdout, err: run.stderr, bytes: fs.existsSync(file) ? fs.readFileSync(file) : null};
}

// ---- The designs ----

function zmatchFiles(folder) {
  if (!fs.existsSync(folder)) return [];
  return fs.readdirSync(folder, {withFileTypes: true}).flatMap((entry) => {
    const file = path.join(folder, entry.name);
    if (entry.isDirectory()) return entry.name === 'node_modules' ? [] : zmatchFiles(file);
    return entry.name.endsWith('.zmatch') ? [file] : [];
  });
}

const randomFolder = path.join(workDir, 'agree-designs');
fs.rmSync(randomFolder, {recursive: true, force: true});
fs.mkdirSync(randomFolder, {recursive: true});
execFileSync(randomDesigns, [Seed, String(count), randomFolder]);
const random = fs.readdirSync(randomFolder).sort().map((name) => path.join(randomFolder, name));
const kept = ['data', 'docs', 'tests', 'fuzz/seeds-design'].flatMap((folder) => zmatchFiles(path.join(repository, folder))).sort();
// And one cut short, which both must refuse alike (status and message).
const cut = path.join(workDir, 'agree-cut-short', 'cut-short.zmatch');
fs.mkdirSync(path.dirname(cut), {recursive: true});
const whole = fs.readFileSync(kept[0]);
fs.writeFileSync(cut, whole.subarray(0, whole.length >> 1));
const designs = [...random, ...kept, cut];

// What the random designs hold, so that a drawer that stops drawing a kind is seen here.
function coverage(files) {
  const seen = new Map();
  const add = (what) => seen.set(what, (seen.get(what) || 0) + 1);
  for (const file of files) {
    const text = fs.readFileSync(file, 'latin1');
    const elements = [...text.matchAll(/^\[\[element\]\]\s+# \d+: (.+)$/gm)].map((m) => m[1]);
    if (elements.length === 0) add('no element');
    for (const kind of elements) add(kind);
    for (const m of text.matchAll(/^kindFlags = 0x2[0-9a-f]{3}\ncapacitance = .*\ninductance = (\S+)/gm))
      add(Number(m[1]) > 0 ? 'DIST CAP with parasitic L' : 'DIST CAP without');
    if (/^stripWidth = [1-9]/m.test(text)) add('a line by microstrip width');
    add(`frequency count ${(text.match(/^\[\[frequency\]\]/gm) || []).length}`);
  }
  return seen;
}

// ---- The comparison ----

const firstDifference = (a, b) => {
  const left = (a || '').split('\n'), right = (b || '').split('\n');
  let k = 0;
  while (k < left.length && k < right.length && left[k] === right[k]) ++k;
  return `line ${k + 1}: desktop ${JSON.stringify(left[k])}, page ${JSON.stringify(right[k])}`;
};

function difference(desk, page) {
  if (desk.status !== page.status) return `status ${desk.status}, page ${page.status}`;
  if (desk.err !== page.err) return 'messages ' + firstDifference(desk.err, page.err);
  if (desk.out !== page.out) return 'standard output ' + firstDifference(desk.out, page.out);
  if ((desk.bytes === null) !== (page.bytes === null)) return desk.bytes === null ? 'only the page wrote it' : 'the page wrote none';
  if (desk.bytes && !desk.bytes.equals(page.bytes)) return firstDifference(desk.bytes.toString('latin1'), page.bytes.toString('latin1'));
  return null;
}

(async () => {
  const covered = coverage(random);
  console.log(`The page's zmatch-export against the desktop's on ${random.length} random designs (seed ${Seed}) and ` +
              `${kept.length} of the repository's, one of them cut short`);
  console.log('  the random designs hold: ' + [...covered].sort().map(([what, n]) => `${what} ${n}`).join(', '));
  for (const what of ['no element', 'CAP', 'IND', 'SLC', 'PLC', 'TX LINE', 'TX OPEN', 'TX SHRT', 'DIST CAP',
                      'DIST CAP with parasitic L', 'DIST CAP without', 'a line by microstrip width', 'frequency count 1', 'frequency count 11'])
    check(covered.has(what), `the random designs include ${what}`);

  const results = new Map();  // kind -> {compared, differ: [text]}
  let refused = 0;
  const folder = path.join(workDir, 'agree-run');
  for (const design of designs) {
    fs.rmSync(folder, {recursive: true, force: true});
    fs.mkdirSync(folder, {recursive: true});
    const files = {[DesignName]: fs.readFileSync(design)};
    const kinds = [...Kinds];
    for (const extension of ['.s1p', '.s2p']) {
      const load = design.replace(/\.zmatch$/, extension);
      if (fs.existsSync(load)) {
        files['load' + extension] = fs.readFileSync(load);
        kinds.push(...LoadKinds('load' + extension));
      }
    }
    for (const [name, bytes] of Object.entries(files)) fs.writeFileSync(path.join(folder, name), bytes);
    for (const {kind, args, file} of kinds) {
      const all = [...args, '-o', file];
      const desk = desktopRun(folder, all, file);
      const why = difference(desk, await pageRun(files, all, file));
      if (desk.status !== 0) refused++;
      if (!results.has(kind)) results.set(kind, {compared: 0, differ: []});
      const result = results.get(kind);
      result.compared++;
      if (why) result.differ.push(`${path.relative(workDir, design).startsWith('..') ? path.relative(repository, design) : path.basename(design)}: ${why}`);
    }
  }

  let compared = 0;
  for (const [kind, {compared: n, differ}] of results) {
    compared += n;
    check(differ.length === 0, `${kind}: ${n - differ.length} of ${n} files agree`);
    for (const line of differ.slice(0, 4)) console.log('    ' + line);
    if (differ.length > 4) console.log(`    and ${differ.length - 4} more`);
  }
  console.log(`  ${compared} files compared over ${designs.length} designs`);
  check(refused > 0, `refusals among them, with their statuses and messages: ${refused}`);
  finish();
  console.log('agree-test: all passed');
})().catch((error) => {
  console.error('FAIL: the agreement test: ' + (error.stack || error));
  process.exit(1);
});
