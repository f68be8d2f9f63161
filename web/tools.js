// The tools in the page: the current design out to the files zmatch-export writes, matches for
// it from zmatch-synth, which open in place of it, and devices imported into the page's device
// library by zmatch-library. The tools are the desktop's own programs,
// run in a worker (tools-worker.js) that loads them on first use, so the page starts as quickly
// as without them and stays responsive while they work. Each run gets the kept design as
// design.zmatch, the name Save design gives it, so that its outputs are those of the desktop
// tool run on the saved file.
Module.zmatchTools = (() => {
  const script = document.currentScript;
  const version = script ? new URL(script.src).search : '';
  const DesignName = 'design.zmatch';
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
  // `line` and `errLine` take the lines of its standard output and error as the tool prints them.
  function runTool(tool, args, files, outputs, line = () => {}, errLine = () => {}) {
    if (!worker) start();
    const id = nextId++;
    return new Promise((resolve) => {
      running.set(id, {resolve, line, errLine});
      worker.postMessage({id, tool, args, files, outputs});
    });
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
  const Exports = [
    {id: 'exportSpice', label: 'SPICE subcircuit', args: ['spice', DesignName, '--subckt'], file: 'design.cir', type: 'text/plain'},
    {id: 'exportTouchstone', label: 'Touchstone file', args: ['touchstone', DesignName], file: 'design.s2p', type: 'text/plain'},
    {id: 'exportNodes', label: 'Node table', args: ['table', DesignName], file: 'design-nodes.csv', type: 'text/csv'},
    {id: 'exportElements', label: 'Element table', args: ['table', DesignName, '--elements'], file: 'design-elements.csv', type: 'text/csv'},
    {id: 'exportPlot', label: 'Plot', args: ['plot', DesignName], file: 'design-plot.svg', type: 'image/svg+xml'},
  ];
  let busy = false;  // one run at a time from the buttons
  async function exportFile(row) {
    if (busy) return;
    const bytes = design();
    if (!bytes) return;
    busy = true;
    status.textContent = `Writing the ${row.label.toLowerCase()}…`;
    const output = 'out/' + row.file;
    const answer = await runTool('zmatch-export', [...row.args, '-o', output], {[DesignName]: bytes}, [output]);
    busy = false;
    const file = answer.files && answer.files[output];
    if (answer.status !== 0 || !file) {
      status.textContent = problem(answer, 'zmatch-export');
      return;
    }
    page.download(file, row.file, row.type);
    status.textContent = `${row.file} downloaded.`;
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
    const answer = await runTool('zmatch-synth', [DesignName, '--progress', '-o', 'matches'], {[DesignName]: bytes},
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
      status.textContent = problem(answer, 'zmatch-library');
      return;
    }
    if (barred()) return (status.textContent = `The device was not kept: ${barred()}.`);
    // The points first, then the index that names them, as the tool itself writes a change.
    FS.writeFile(page.libraryFolder + '/datafile.bin', data);
    FS.writeFile(page.libraryFolder + '/devfile.asc', index);
    const error = await new Promise((resolve) => FS.syncfs(false, resolve));
    // The tool's first line names its folder, which here is the worker's own.
    const said = answer.out.split('\n').filter((line) => line && !line.startsWith('library: ')).join(' ');
    status.textContent = said + (error ? ' The browser did not keep the library: it lasts until the tab is closed.'
                                                     : ' Kept in this browser\'s device library.');
  }

  return {runTool};
})();
