// The tools in the page, away from the page's own thread: each run is one of the desktop tools'
// own programs (zmatch-export, zmatch-synth, zmatch-library built for the browser), started on a
// fresh instance of its module over a file system in memory. The page sends the files the run
// reads and the tool's arguments; the worker answers with the tool's status, its messages and
// the files it wrote:
//   {id, tool, args, files: {PATH: bytes}, outputs: [PATH (a folder: every file in it)]}
//   -> {id, line} for every line the tool prints while it runs, {id, errLine} for every line of
//      its standard error (zmatch-synth --progress tells how far it is there), then
//   -> {id, status, out, err, files: {PATH: bytes}} or {id, failed: why}
// A module is fetched once, with the version this worker came with (tools-worker.js?v=VERSION).
'use strict';
const Version = new URL(self.location.href).search;
const Factories = {'zmatch-export': 'ZmatchExport', 'zmatch-synth': 'ZmatchSynth', 'zmatch-library': 'ZmatchLibrary'};
const binaries = {};

function binary(tool) {
  if (!binaries[tool]) {
    binaries[tool] = fetch(tool + '.wasm' + Version).then((response) => {
      if (!response.ok) throw new Error(`${tool}.wasm: ${response.status}`);
      return response.arrayBuffer();
    });
    binaries[tool].catch(() => delete binaries[tool]);  // tried again at the next run
  }
  return binaries[tool];
}

// The files below `path`, or the file itself.
function collect(FS, path, into) {
  let stat;
  try {
    stat = FS.stat(path);
  } catch (e) {
    return;  // not written
  }
  if (FS.isDir(stat.mode)) {
    for (const name of FS.readdir(path))
      if (name !== '.' && name !== '..') collect(FS, path + '/' + name, into);
  } else {
    // The C library's umask in the browser is 0777: what the tool wrote is readable once made so.
    FS.chmod(path, 0o644);
    into[path] = FS.readFile(path);
  }
}

async function run({id, tool, args, files, outputs}) {
  const factory = Factories[tool];
  if (!factory) throw new Error('no such tool: ' + tool);
  if (!self[factory]) importScripts(tool + '.js' + Version);
  const out = [], err = [];
  const module = await self[factory]({
    wasmBinary: await binary(tool),
    noInitialRun: true,
    print: (line) => {
      out.push(line);
      postMessage({id, line});
    },
    printErr: (line) => {
      err.push(line);
      postMessage({id, errLine: line});
    },
  });
  const FS = module.FS;
  const makeFolderOf = (path) => path.includes('/') && FS.mkdirTree(path.slice(0, path.lastIndexOf('/')));
  for (const [path, bytes] of Object.entries(files)) {
    makeFolderOf(path);
    FS.writeFile(path, bytes);
  }
  // Where outputs go exists, as a folder the user names would.
  outputs.forEach(makeFolderOf);
  const status = module.callMain(args);
  const written = {};
  for (const path of outputs) collect(FS, path, written);
  const text = (lines) => lines.map((line) => line + '\n').join('');
  return {id, status, out: text(out), err: text(err), files: written};
}

self.onmessage = async (event) => {
  try {
    postMessage(await run(event.data));
  } catch (error) {
    console.warn(error);
    postMessage({id: event.data.id, failed: String(error && error.message || error)});
  }
};
