// The tools in the page, in Debian's Chromium (headless), against the desktop's own tools run on
// the design file that Save design downloads: every export downloaded from the page equals
// zmatch-export's output byte for byte, for the 10-ohm example (EXPORT_DESIGN) and for a design of
// lines, stubs and DIST CAPs on a microstrip board (SYNTH_DESIGN); a synthesis runs in a worker, prints zmatch-synth's table
// and writes its designs, and the match opened from it is the page's design, with the return
// loss that the table gives it; a device imported from a Touchstone file is in the page's
// library as zmatch-library add writes it, kept there, and found by the entry screen.
//   node tools-test.js URL EXPORT_DESIGN SYNTH_DESIGN RUN_DIR WORK_DIR
//   (RUN_DIR: the desktop build's, with zmatch-export and zmatch-synth)
'use strict';
const fs = require('fs');
const path = require('path');
const {execFileSync, spawnSync} = require('child_process');
const {launch, sleep, settled, check, finish} = require('./driver');

const [url, exportDesign, synthDesign, runDir, workDir] = process.argv.slice(2).map((a, i) => (i ? path.resolve(a) : a));

const keptDesign = (page) => page.evaluate(() => {
  try {
    return FS.readFile(Module.zmatchPage.designPath, {encoding: 'utf8'});
  } catch (e) {
    return null;
  }
});

// The page opened on `file` as the kept design, its downloads going to `downloads`.
async function openOn(browser, file, downloads) {
  const page = await browser.defaultBrowserContext().newPage();
  page.on('pageerror', (error) => check(false, 'the page: ' + error.message));
  page.on('dialog', (dialog) => dialog.accept());
  await page.setViewport({width: 1300, height: 1000});
  await page.goto(url, {waitUntil: 'load'});
  await settled(page);
  await page.evaluate(async (text) => {
    FS.writeFile(Module.zmatchPage.designPath, text);
    await new Promise((resolve) => FS.syncfs(false, resolve));
  }, fs.readFileSync(file, 'latin1'));
  await page.reload({waitUntil: 'load'});
  await settled(page);
  fs.mkdirSync(downloads, {recursive: true});
  const cdp = await page.createCDPSession();
  await cdp.send('Browser.setDownloadBehavior', {behavior: 'allow', downloadPath: downloads});
  await page.click('#toolsLink');
  return page;
}

// The file downloaded as `name`, once it is whole.
async function downloaded(folder, name) {
  const file = path.join(folder, name);
  for (let waited = 0; waited < 30000; waited += 100) {
    if (fs.existsSync(file)) return fs.readFileSync(file);
    await sleep(100);
  }
  return null;
}

// The desktop tool on design.zmatch in `folder`, as a user would run it there: its standard output.
const desktop = (tool, folder, args) =>
  execFileSync(path.join(runDir, tool), args, {cwd: folder, encoding: 'latin1', stdio: ['ignore', 'pipe', 'pipe']});

// Each download of the page opened on `design` against zmatch-export on the design it kept.
// `byKeyboard`: the first download by the keyboard, as a reader without a mouse would start it.
async function exportsOf(browser, design, byKeyboard) {
  const name = path.basename(design, '.zmatch');
  console.log(`Downloads for ${name}: each as zmatch-export writes it from the saved design`);
  const downloads = path.join(workDir, 'tools-downloads', name);
  const page = await openOn(browser, design, downloads);
  const desk = path.join(workDir, 'tools-desktop', name);
  fs.mkdirSync(desk, {recursive: true});
  fs.writeFileSync(path.join(desk, 'design.zmatch'), await keptDesign(page), 'latin1');
  const rows = [
    ['exportSpice', 'design.cir', ['spice', 'design.zmatch', '--subckt']],
    ['exportTouchstone', 'design.s2p', ['touchstone', 'design.zmatch']],
    ['exportNodes', 'design-nodes.csv', ['table', 'design.zmatch']],
    ['exportElements', 'design-elements.csv', ['table', 'design.zmatch', '--elements']],
    ['exportPlot', 'design-plot.svg', ['plot', 'design.zmatch']],
  ];
  for (const [button, file, args] of rows) {
    if (byKeyboard && button === rows[0][0]) {
      await page.focus('#' + button);
      await page.keyboard.press('Enter');
    } else {
      await page.click('#' + button);
    }
    const got = await downloaded(downloads, file);
    desktop('zmatch-export', desk, [...args, '-o', file]);
    const wanted = fs.readFileSync(path.join(desk, file));
    check(got !== null && got.length > 0 && got.equals(wanted),
          `${name}: ${file} equals zmatch-export ${args.join(' ')} (${got ? got.length : 'no'} bytes, ${wanted.length} wanted)`);
  }
  check((await keptDesign(page)) === fs.readFileSync(path.join(desk, 'design.zmatch'), 'latin1'),
        'the keys and clicks in the tools reached no screen of the program');
  return page;
}

// The 10-ohm example, then a design of lines, an open stub and DIST CAPs on a microstrip board.
async function exports(browser) {
  await (await exportsOf(browser, exportDesign, true)).close();
  const page = await exportsOf(browser, synthDesign, false);
  // With no design kept yet there is nothing to export, and the page says so.
  await page.evaluate(() => FS.unlink(Module.zmatchPage.designPath));
  await page.click('#exportSpice');
  const said = await page.$eval('#toolsStatus', (element) => element.textContent);
  check(said.startsWith('Nothing to work on yet'), 'without a kept design an export says so: ' + said);
  await page.close();
}

async function synthesis(browser) {
  console.log('Synthesis: in a worker, zmatch-synth\'s table, and a match opened with its return loss');
  const page = await openOn(browser, synthDesign, path.join(workDir, 'tools-synth-downloads'));
  const desk = path.join(workDir, 'tools-synth');
  fs.mkdirSync(desk, {recursive: true});
  fs.writeFileSync(path.join(desk, 'design.zmatch'), await keptDesign(page), 'latin1');
  const table = desktop('zmatch-synth', desk, ['design.zmatch', '-o', 'matches']);
  // The count of ladders the desktop's --progress ends on.
  const told = spawnSync(path.join(runDir, 'zmatch-synth'), ['design.zmatch', '--progress'], {cwd: desk, encoding: 'latin1'});
  const ladders = Number((/searched (\d+) of \1 ladders\n$/.exec(told.stderr) || [])[1]);

  // Every value the progress bar takes, and whether the table was there yet.
  await page.evaluate(() => {
    const bar = document.getElementById('synthProgress');
    window.progressSeen = [];
    new MutationObserver(() => window.progressSeen.push({
      shown: !bar.hidden, value: bar.getAttribute('value'), max: bar.max,
      table: document.getElementById('synthTable') !== null,
    })).observe(bar, {attributes: true});
  });
  await page.click('#synthesise');
  // The page answers while the search runs: it is the worker's.
  const during = await page.$eval('#toolsStatus', (element) => element.textContent);
  check(during.startsWith('Synthesising matches'), 'the search shows its progress: ' + during);
  await page.waitForSelector('#synthTable', {timeout: 120000});
  check(page.workers().some((worker) => worker.url().includes('tools-worker.js?v=')),
        'the search ran in the tools\' worker, loaded with the page\'s version');
  const shown = await page.$eval('#synthTable', (element) => element.textContent);
  check(shown === table, 'the table is zmatch-synth\'s, byte for byte');
  const seen = await page.evaluate(() => window.progressSeen);
  check(seen.some((s) => s.shown && !s.table && s.value !== null && Number(s.value) > 0 && Number(s.value) < s.max),
        'a progress bar part way shown before the table: ' + JSON.stringify(seen.slice(0, 4)));
  const bar = await page.$eval('#synthProgress', (element) => ({shown: !element.hidden, value: element.value, max: element.max}));
  check(ladders > 0 && bar.shown && bar.value === ladders && bar.max === ladders,
        `the progress bar ends full at the ${ladders} ladders zmatch-synth --progress counts: ${JSON.stringify(bar)}`);

  // Row 1: its return loss at each frequency, then the elements.
  const row = table.split('\n').find((line) => /^\s+1\s/.test(line));
  const frequencies = (table.split('\n')[1].match(/MHz/g) || []).length;
  const printed = row.trim().split(/\s+/).slice(3, 3 + frequencies);
  const before = await keptDesign(page);
  await page.click('button[data-match="1"]');
  let now = before;
  for (let waited = 0; waited < 20000 && now === before; waited += 100) {
    await sleep(100);
    try {
      await settled(page);
      now = await keptDesign(page);
    } catch (e) {
      // the page is being loaded again
    }
  }
  check(now === fs.readFileSync(path.join(desk, 'matches', '1.zmatch'), 'latin1'),
        'Open 1 makes zmatch-synth\'s 1.zmatch the design');
  await page.waitForFunction(() => document.querySelectorAll('#asTextBody table').length > 1, {timeout: 10000});
  const losses = await page.evaluate(() =>
    [...document.querySelectorAll('#asTextBody table')[1].tBodies[0].rows].map((r) => r.cells[1].textContent));
  check(printed.length > 0 && losses.join(' ') === printed.join(' '),
        `the opened design's return loss (${losses.join(', ')} dB) is the one printed for it (${printed.join(', ')})`);
  await page.close();
}

const libraryFiles = (page) => page.evaluate(() => ['devfile.asc', 'datafile.bin'].map((name) => {
  try {
    return btoa(String.fromCharCode(...FS.readFile(Module.zmatchPage.libraryFolder + '/' + name)));
  } catch (e) {
    return null;
  }
}));

// The entry screen's library choice on a new design: device KE4242's input impedances.
async function pickDevice(page) {
  for (const key of ['Enter', '3', '4', '2', '4', '2', 'Enter', 'I']) await page.keyboard.press(key);
  await settled(page);
}

async function library(browser) {
  console.log('A device imported into the page\'s library: as zmatch-library add writes it, kept, and read by the program');
  const page = await openOn(browser, exportDesign, path.join(workDir, 'tools-library-downloads'));
  const touchstone = path.join(path.dirname(exportDesign), '..', 'seeds-touchstone', 'v1-noise.s2p');
  await page.type('#deviceName', 'KE4242');
  const [chooser] = await Promise.all([page.waitForFileChooser(), page.click('#importDevice')]);
  await chooser.accept([touchstone]);
  await page.waitForFunction(() => document.getElementById('toolsStatus').textContent.includes('Kept'), {timeout: 30000})
    .catch(() => {});
  const said = await page.$eval('#toolsStatus', (element) => element.textContent);
  check(said.startsWith('added KE4242: 2 points, 100 to 200 MHz') && said.endsWith('Kept in this browser\'s device library.'),
        'the page says what zmatch-library says, and that the device is kept: ' + said);
  check((await keptDesign(page)) !== null, 'typing the name reached no screen of the program');

  const desk = path.join(workDir, 'tools-library');
  fs.mkdirSync(desk, {recursive: true});
  for (const name of ['devfile.asc', 'datafile.bin']) fs.copyFileSync(path.join(runDir, name), path.join(desk, name));
  desktop('zmatch-library', desk, ['--dir', '.', 'add', 'KE4242', touchstone]);
  const wanted = ['devfile.asc', 'datafile.bin'].map((name) => fs.readFileSync(path.join(desk, name)).toString('base64'));
  check(JSON.stringify(await libraryFiles(page)) === JSON.stringify(wanted),
        'the page\'s library is zmatch-library add\'s, byte for byte');

  // On a new design after a reload, the entry screen finds the device: its two frequencies.
  await page.evaluate(async () => {
    FS.unlink(Module.zmatchPage.designPath);
    await new Promise((resolve) => FS.syncfs(false, resolve));
  });
  await page.reload({waitUntil: 'load'});
  await settled(page);
  check(JSON.stringify(await libraryFiles(page)) === JSON.stringify(wanted), 'the library is kept across a reload');
  await pickDevice(page);
  // The 50-ohm source at each frequency (Enter alone), then on to the editor, which saves it.
  for (const key of ['Enter', 'Enter', 'Escape']) await page.keyboard.press(key);
  await settled(page);
  const design = (await keptDesign(page)) || '';
  const frequencies = [...design.matchAll(/^frequency = (\S+)/gm)].map((m) => Number(m[1]));
  check(JSON.stringify(frequencies) === '[100,200]', `the program took KE4242's points (frequencies ${frequencies})`);
  await page.close();
}

(async () => {
  const browser = await launch(path.join(workDir, 'tools-profile'));
  try {
    await exports(browser);
    await synthesis(browser);
    await library(browser);
  } catch (error) {
    check(false, 'the tools test: ' + (error.stack || error));
  } finally {
    await browser.close();
  }
  finish();
  console.log('tools-test: all passed');
})();
