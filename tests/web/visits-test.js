// Small things a user meets on the page, in Debian's Chromium (headless), on a copy of the site
// served by scripts/web-serve of this test's own, whose log counts the files fetched:
// - a first visit says nothing of an autosaved design it could not find, and fetches the
//   program once (the service worker keeps the copy the page loaded);
// - a second tab, while the first keeps the design, says so and no longer that it is loading;
// - a design opened from a file names the downloads: Save design and the tools' files;
// - a device file that is no Touchstone file is refused in the tool's words, line by line, with
//   the file's own name and no character that stands for a byte it could not show;
// - a tab left open while a new version is put on the server fetches no tool of that version
//   under its own, and says to reload;
// - the tools used for the first time offline say that they are fetched at their first use.
//   node visits-test.js SITE_DIR DESIGN BINARY_FILE WORK_DIR   (BINARY_FILE: any file that is no text)
'use strict';
const fs = require('fs');
const path = require('path');
const {launch, freePort, startServer, stopServer, settled, check, run, sleep, waitForFile} = require('./driver');

const [siteDir, designFile, binary, workDir] = process.argv.slice(2).map((a) => path.resolve(a));
// A binary file (a picture) under a Touchstone file's name.
const binaryFile = path.join(workDir, 'picture.s2p');
fs.copyFileSync(binary, binaryFile);
const site = path.join(workDir, 'visits-site');
fs.cpSync(siteDir, site, {recursive: true});
const log = path.join(workDir, 'visits-server.log');
let url = '', server = null;

async function serve() {
  url = `http://127.0.0.1:${await freePort()}/`;
  server = await startServer(path.join(__dirname, '..', '..', 'scripts', 'web-serve'), [site, new URL(url).port], url,
                             {stdio: ['ignore', 'ignore', fs.openSync(log, 'w')]});
}
async function stopServing() {
  await stopServer(server);
  server = null;
}
// How often the server sent a file whose address starts with `prefix`.
const fetches = (prefix) => fs.readFileSync(log, 'utf8').split('\n')
  .filter((line) => line.includes(`"GET /${prefix}`) && / 200 /.test(line)).length;

const toolsStatus = (page) => page.$eval('#toolsStatus', (e) => e.textContent);
async function waitForStatus(page, test) {
  await page.waitForFunction((source) => new Function('text', 'return ' + source)(document.getElementById('toolsStatus').textContent),
                             {timeout: 60000}, test).catch(() => {});
  return toolsStatus(page);
}

async function visit(browser, downloads) {
  const page = await browser.newPage();
  page.on('pageerror', (error) => check(false, 'the page: ' + error.message));
  page.on('dialog', (dialog) => dialog.accept());
  await page.setViewport({width: 1300, height: 1000});
  if (downloads) {
    fs.mkdirSync(downloads, {recursive: true});
    const cdp = await page.createCDPSession();
    await cdp.send('Browser.setDownloadBehavior', {behavior: 'allow', downloadPath: downloads});
  }
  await page.goto(url, {waitUntil: 'load'});
  return page;
}
const workerReady = (page) => page.evaluate(async () => {
  await navigator.serviceWorker.ready;
  for (let i = 0; i < 100 && !navigator.serviceWorker.controller; i++) await new Promise((r) => setTimeout(r, 100));
  return navigator.serviceWorker.controller !== null;
});

run(async () => {
  await serve();
  const downloads = path.join(workDir, 'visits-downloads');
  fs.rmSync(downloads, {recursive: true, force: true});
  let browser = await launch(path.join(workDir, 'visits-profile'));
  try {
    console.log('A first visit: no word of a missing design, the program fetched once');
    const page = await visit(browser, downloads);
    await settled(page);
    const said = await page.$eval('#message', (e) => e.textContent);
    check(!said.includes('autosaved'), `a first visit says nothing of an autosaved design ("${said}")`);
    check(await workerReady(page), 'the service worker serves the page');
    check(fetches('zmatch.wasm?v=') === 1 && fetches('zmatch.js?v=') === 1,
          `the program was fetched once (zmatch.wasm ${fetches('zmatch.wasm?v=')} times, zmatch.js ${fetches('zmatch.js?v=')})`);

    console.log('A second tab while the first keeps the design');
    const second = await visit(browser);
    await second.waitForFunction(() => document.getElementById('status').textContent.includes('another tab'), {timeout: 20000});
    await sleep(300);
    const loading = await second.evaluate(() => {
      const element = document.getElementById('loading');
      return element !== null && element.isConnected && getComputedStyle(element).display !== 'none' ? element.textContent : '';
    });
    check(loading === '', `the second tab says the design is kept by another tab, not "${loading}"`);
    await second.close();

    console.log('A design opened from a file names the downloads');
    const [chooser] = await Promise.all([page.waitForFileChooser(), page.click('#open')]);
    await Promise.all([page.waitForNavigation({waitUntil: 'load'}), chooser.accept([designFile])]);
    await settled(page);
    const name = path.basename(designFile, '.zmatch');
    await page.click('#save');
    const saved = await waitForFile(path.join(downloads, name + '.zmatch'), 5000);
    check(saved !== null && saved.equals(fs.readFileSync(designFile)), `Save design downloads ${name}.zmatch`);
    await page.click('#toolsLink');
    await page.click('#exportSpice');
    const spice = await waitForFile(path.join(downloads, name + '.cir'), 60000);
    check(spice !== null && spice.toString().includes(`zmatch's design ${name}.zmatch`),
          `the SPICE subcircuit downloads as ${name}.cir, of the design ${name}.zmatch`);

    console.log('A device file that is none: the tool\'s words, line by line, with the file\'s name');
    await page.type('#deviceName', 'KE4242');
    const binaryName = path.basename(binaryFile);
    const [deviceChooser] = await Promise.all([page.waitForFileChooser(), page.click('#importDevice')]);
    await deviceChooser.accept([binaryFile]);
    const refusal = await waitForStatus(page, '/zmatch-library/.test(text)');
    const lines = await page.$eval('#toolsStatus', (e) => e.innerText.split('\n').filter(Boolean));
    check(refusal.includes(binaryName) && !refusal.includes('import/') && !/[\ufffd\x00-\x09\x0b-\x1f\x7f]/.test(refusal),
          `the refusal names ${binaryName}, no path of the worker's, no character for an unshown byte: ${JSON.stringify(refusal)}`);
    check(lines.length === refusal.split('\n').filter(Boolean).length, `each of its lines on a line of its own (${lines.length})`);

    console.log('A new version put on the server while the tab is open');
    const version = JSON.parse(fs.readFileSync(path.join(site, 'version.json'), 'utf8')).version;
    fs.writeFileSync(path.join(site, 'version.json'), JSON.stringify({version: 'f' + version.slice(1)}));
    await page.click('#exportTouchstone');  // zmatch-export, fetched already: it runs
    const touchstone = await waitForFile(path.join(downloads, name + '.s2p'), 60000);
    check(touchstone !== null, 'a tool this tab has already fetched still runs');
    await page.click('#synthesise');
    const refused = await waitForStatus(page, '/reload/.test(text)');
    check(/updated.*reload/.test(refused) && fetches('zmatch-synth') === 0,
          `a tool not fetched yet is not fetched from the new version (${fetches('zmatch-synth')} times): ${refused}`);
    const told = await page.$eval('#status', (e) => e.textContent);
    check(told.includes('Reload'), 'the page offers to reload: ' + told);
    await page.close();
  } finally {
    await browser.close();
  }

  console.log('The tools used for the first time offline');
  browser = await launch(path.join(workDir, 'visits-offline-profile'));
  try {
    const page = await visit(browser);
    await settled(page);
    check(await workerReady(page), 'the service worker serves the page');
    await page.evaluate((text) => FS.writeFile(Module.zmatchPage.designPath, text), fs.readFileSync(designFile, 'latin1'));
    await stopServing();
    await page.click('#toolsLink');
    await page.click('#exportSpice');
    const said = await waitForStatus(page, '/zmatch-export/.test(text)');
    check(said.includes('fetched at their first use'), 'the page says the tools are fetched at their first use: ' + said);
    await page.close();
  } finally {
    await browser.close();
    if (server) await stopServing();
  }
}, () => server && server.kill());
