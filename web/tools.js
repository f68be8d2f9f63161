// The tools in the page: the current design out to the files zmatch-export writes, matches for
// it from zmatch-synth, which open in place of it, and devices imported into the page's device
// library by zmatch-library. The tools are the desktop's own programs,
// run in a worker (tools-worker.js) that loads them on first use, so the page starts as quickly
// as without them and stays responsive while they work. Each run gets the kept design under the
// name Save design gives it (NAME.zmatch, after the file it was opened from), so that its outputs
// are those of the desktop tool run on the saved file, and are named as that file's.
Module.zmatchTools = (() => {
  const script = document.currentScript;
  const version = script ? new URL(script.src).search : '';
  const page = Module.zmatchPage;

  const panel = document.getElementById('tools');
  const link = document.getElementById('toolsLink');
  const status = document.getElementById('toolsStatus');
  const results = document.getElementById('toolsResults');

  function show(shown) {
    panel.hidden = !shown;
    link.setAttribute('aria-expanded', String(shown));
    if (shown) panel.focus();
  }
  link.addEventListener('click', (event) => {
    event.preventDefault();
    show(panel.hidden);
  });
  document.getElementById('toolsClose').addEventListener('click', () => show(false));
  // Keys typed in the panel are the panel's (Tab, Enter and Space on its buttons; Esc closes it),
  // not the program's; the browser's own (with Ctrl, Alt or Meta) go on to the page.
  panel.addEventListener('keydown', (event) => {
    if (event.ctrlKey || event.altKey || event.metaKey) return;
    event.stopPropagation();
    if (event.key === 'Escape') {
      show(false);
      link.focus();
    }
  });

  // ---- The worker: one, started on first use; runs answer in their order ----
  let worker = null;
  let nextId = 1;
  const running = new Map();  // id -> {resolve, line, errLine}
  function start() {
    worker = new Worker('tools-worker.js' + version);
    worker.onmessage = ({data}) => {
      const run = running.get(data.id);
      if (!run) return;
      if ('line' in data) return run.line(data.line);
      if ('errLine' in data) return run.errLine(data.errLine);
      running.delete(data.id);
      run.resolve(data);
    };
    // A worker that cannot be loaded (offline before the tools were ever used) fails every run.
    worker.onerror = (event) => {
      event.preventDefault();
      for (const run of running.values()) run.resolve({failed: 'the tools could not be loaded'});
      running.clear();
      worker = null;
    };
  }
  // The version of the site as served now (the build writes it beside the page), or null when
  // the server cannot be reached.
  async function servedVersion() {
    try {
      const response = await fetch('version.json', {cache: 'no-store'});
      return response.ok ? '?v=' + (await response.json()).version : null;
    } catch (e) {
      return null;
    }
  }
  // A tool's files are fetched at its first use, and must be of this page's version: a tab left
  // open while a new version was put on the server would otherwise fetch the new tools under its
  // own version and mix the two. Such a tab is reloaded whole instead.
  const fetched = new Set();  // the tools whose files this tab has loaded
  async function sameVersion(tool) {
    if (fetched.has(tool)) return {fine: true};
    const served = await servedVersion();
    if (served !== null && version && served !== version) {
      page.declare('zmatch has been updated since this page was loaded; the tools are of the new version.',
                   {label: 'Reload the page to use them', run: () => location.reload()});
      return {failed: 'zmatch has been updated since this page was loaded: reload the page to use the tools'};
    }
    return {fine: true, offline: served === null};
  }
  // `line` and `errLine` take the lines of its standard output and error as the tool prints them.
  async function runTool(tool, args, files, outputs, line = () => {}, errLine = () => {}) {
    const checked = await sameVersion(tool);
    if (!checked.fine) return checked;
    if (!worker) start();
    const id = nextId++;
    const answer = await new Promise((resolve) => {
      running.set(id, {resolve, line, errLine});
      worker.postMessage({id, tool, args, files, outputs});
    });
    if (!answer.failed) fetched.add(tool);
    else if (checked.offline) answer.failed = 'the tools are fetched at their first use, which needs the network: ' +
                                              'use them once online, and from then on they work offline too';
    return answer;
  }

  // The kept design's bytes, or null (with the reason told) when there is none yet.
  function design() {
    try {
      return FS.readFile(page.designPath);
    } catch (e) {
      status.textContent = 'Nothing to work on yet: the design is saved once a frequency is entered.';
      return null;
    }
  }
  // What a run that did not finish its work says.
  function problem(answer, what) {
    if (answer.failed) return `${what}: ${answer.failed}.`;
    // zmatch-synth's count of the ladders is no part of what went wrong.
    const said = answer.err.split('\n').filter((line) => !/^zmatch-synth: searched /.test(line)).join('\n').trim();
    return said || `${what} ended with status ${answer.status}.`;
  }

  // ---- Downloads: zmatch-export's outputs ----
  // Each download: the button, its words, zmatch-export's arguments after the design, and the
  // file's name after the design's.
  const Exports = [
    {id: 'exportSpice', label: 'SPICE subcircuit', args: ['spice', '--subckt'], suffix: '.cir', type: 'text/plain'},
    {id: 'exportTouchstone', label: 'Touchstone file', args: ['touchstone'], suffix: '.s2p', type: 'text/plain'},
    {id: 'exportNodes', label: 'Node table', args: ['table'], suffix: '-nodes.csv', type: 'text/csv'},
    {id: 'exportElements', label: 'Element table', args: ['table', '--elements'], suffix: '-elements.csv', type: 'text/csv'},
    {id: 'exportPlot', label: 'Plot', args: ['plot'], suffix: '-plot.svg', type: 'image/svg+xml'},
  ];
  const designFile = () => page.designName() + '.zmatch';
  let busy = false;  // one run at a time from the buttons
  async function exportFile(row) {
    if (busy) return;
    const bytes = design();
    if (!bytes) return;
    busy = true;
    status.textContent = `Writing the ${row.label.toLowerCase()}…`;
    const file = page.designName() + row.suffix;
    const output = 'out/' + file;
    const [command, ...options] = row.args;
    const answer = await runTool('zmatch-export', [command, designFile(), ...options, '-o', output],
                                 {[designFile()]: bytes}, [output]);
    busy = false;
    const written = answer.files && answer.files[output];
    if (answer.status !== 0 || !written) {
      status.textContent = problem(answer, 'zmatch-export');
      return;
    }
    page.download(written, file, row.type);
    status.textContent = `${file} downloaded.`;
  }
  for (const row of Exports)
    document.getElementById(row.id).addEventListener('click', () => exportFile(row));

  // ---- Synthesis: zmatch-synth's matches, each opened in place of the design ----
  const synthButton = document.getElementById('synthesise');
  const synthProgress = document.getElementById('synthProgress');
  async function synthesise() {
    if (busy) return;
    const bytes = design();
    if (!bytes) return;
    busy = true;
    synthButton.disabled = true;
    results.replaceChildren();
    // The ladders searched so far, as --progress tells them on the tool's standard error (which
    // keeps its standard output, the table, as without it), and the time taken.
    const began = performance.now();
    let searched = '';
    const progress = () => {
      const seconds = Math.round((performance.now() - began) / 1000);
      status.textContent = `Synthesising matches… ${searched ? searched + ', ' : ''}${seconds} s`;
    };
    synthProgress.removeAttribute('value');  // no count yet: the bar shows that it works
    synthProgress.hidden = false;
    progress();
    const timer = setInterval(progress, 1000);
    const counted = (line) => {
      const told = /^zmatch-synth: searched (\d+) of (\d+) ladders$/.exec(line);
      if (!told) return;
      synthProgress.max = Number(told[2]);
      synthProgress.value = Number(told[1]);
      searched = `searched ${told[1]} of ${told[2]} ladders`;
      progress();
    };
    const answer = await runTool('zmatch-synth', [designFile(), '--progress', '-o', 'matches'], {[designFile()]: bytes},
                                 ['matches'], undefined, counted);
    clearInterval(timer);
    busy = false;
    synthButton.disabled = false;
    if (answer.status !== 0) {
      synthProgress.hidden = true;
      status.textContent = problem(answer, 'zmatch-synth');
      return;
    }
    const table = document.createElement('pre');
    table.id = 'synthTable';
    table.textContent = answer.out;
    const matches = Object.keys(answer.files)
      .map((path) => ({path, number: Number((/^matches\/(\d+)\.zmatch$/.exec(path) || [])[1])}))
      .filter((match) => match.number > 0)
      .sort((a, b) => a.number - b.number);
    const buttons = matches.map(({path, number}) => {
      const button = document.createElement('button');
      button.type = 'button';
      button.textContent = `Open ${number}`;
      button.dataset.match = String(number);
      const file = answer.files[path];
      button.addEventListener('click', () =>
        page.openDesign(`match ${number}`, file.length, async () => file,
                        async () => window.confirm(`Open match ${number} in place of the design?`)));
      return button;
    });
    results.replaceChildren(table, ...buttons);
    status.textContent = `${matches.length} matches written, rows 1 to ${matches.length} of the table; ` +
                         'Open puts one in place of the design.';
  }
  synthButton.addEventListener('click', synthesise);

  // ---- A device imported into the library the program reads, kept in the browser ----
  const LibraryFiles = ['devfile.asc', 'datafile.bin'];
  const nameField = document.getElementById('deviceName');
  const replaceBox = document.getElementById('deviceReplace');
  const deviceChooser = document.getElementById('deviceChooser');
  // Keys typed into the name are the field's, not the program's.
  for (const kind of ['keydown', 'keyup']) nameField.addEventListener(kind, (event) => event.stopPropagation());
  const exists = (path) => FS.analyzePath(path).exists;
  // Why no device may be imported now, or ''.
  const barred = () => (!page.running ? 'zmatch is not running on the design'
    : !page.storageWorks ? 'this browser keeps nothing for this page (its site storage is blocked)'
    : !page.owner ? 'another tab keeps the design and the library now' : '');
  document.getElementById('importDevice').addEventListener('click', () => {
    if (busy) return;
    if (!nameField.value.trim()) {
      status.textContent = 'Give the device a name first: a prefix (7R, ZPT, KE or WD) and its number.';
      return nameField.focus();
    }
    if (barred()) return (status.textContent = `No device can be imported: ${barred()}.`);
    deviceChooser.click();
  });
  deviceChooser.addEventListener('change', async () => {
    const file = deviceChooser.files[0];
    deviceChooser.value = '';
    if (file) await importDevice(nameField.value.trim(), file.name, new Uint8Array(await file.arrayBuffer()),
                                 replaceBox.checked);
  });
  // zmatch-library add on a copy of the library the program reads now (the first of its folders
  // that holds one, as the program looks); the result is kept in the user's library folder,
  // which the program reads before the built-in one.
  async function importDevice(name, fileName, bytes, replace) {
    if (busy) return;
    if (barred()) return (status.textContent = `No device can be imported: ${barred()}.`);
    const folders = UTF8ToString(_zmatchLibraryFolders()).split('\n').filter(Boolean);
    const source = folders.find((folder) => LibraryFiles.some((name) => exists(folder + '/' + name)));
    const files = {};
    if (source)
      for (const name of LibraryFiles) if (exists(source + '/' + name)) files['library/' + name] = FS.readFile(source + '/' + name);
    // The file keeps its extension, which tells the tool its ports; nothing else of its name.
    const touchstone = 'import/' + fileName.replace(/[^\w.-]/g, '_').replace(/^\.+/, '');
    files[touchstone] = bytes;
    busy = true;
    status.textContent = `Importing ${name}…`;
    const args = ['--dir', 'library', 'add', name, touchstone, ...(replace ? ['--replace'] : [])];
    const answer = await runTool('zmatch-library', args, files, ['library/' + LibraryFiles[0], 'library/' + LibraryFiles[1]]);
    busy = false;
    const index = answer.files && answer.files['library/devfile.asc'];
    const data = answer.files && answer.files['library/datafile.bin'];
    if (answer.status !== 0 || !index || !data) {
      status.textContent = inWords(problem(answer, 'zmatch-library'), touchstone, fileName);
      return;
    }
    if (barred()) return (status.textContent = `The device was not kept: ${barred()}.`);
    // The points first, then the index that names them, as the tool itself writes a change.
    FS.writeFile(page.libraryFolder + '/datafile.bin', data);
    FS.writeFile(page.libraryFolder + '/devfile.asc', index);
    const error = await new Promise((resolve) => FS.syncfs(false, resolve));
    // The tool's first line names its folder, which here is the worker's own.
    const said = answer.out.split('\n').filter((line) => line && !line.startsWith('library: ')).join('\n');
    status.textContent = inWords(said, touchstone, fileName) +
      (error ? '\nThe browser did not keep the library: it lasts until the tab is closed.' : '\nKept in this browser\'s device library.');
  }
  // The tool's words about the file the user chose, under that file's name rather than the one
  // it had in the worker. A file that is no text shows as characters that mean nothing (bytes
  // read as text): they are named for what they are.
  const NotText = /[\x00-\x08\x0b-\x1f\x7f-\x9f\ufffd\ud800-\udfff\ue000-\uf8ff]+/;
  function inWords(text, workerPath, fileName) {
    const named = text.split(workerPath).join(fileName);
    if (!NotText.test(named)) return named;
    return `${fileName} is not a text file, as a Touchstone file is.\n` + named.replace(new RegExp(NotText.source, 'g'), '(bytes that are not text)');
  }
  // Each line the tools say stays a line of its own.
  status.style.whiteSpace = 'pre-line';

  return {runTool};
})();
