// The page offline and installable, in Debian's Chromium (headless), on a copy of the site served
// by a static server of this test's own: after one visit the browser finds the page installable,
// and with the server stopped a reload shows the design as it was; a new version deployed (the
// program's file changed, the site stamped again by the build's web/SiteVersion.cmake) is what
// the next reload runs, program and WebAssembly of the same version, and then offline too. A tool
// of the page used once runs offline too.
//   node offline-test.js SITE_DIR WORK_DIR
'use strict';
const fs = require('fs');
const path = require('path');
const {execFileSync} = require('child_process');
const {launch, freePort, startServer, stopServer, settled, canvasPixels, check, run} = require('./driver');

const [siteDir, workDir] = process.argv.slice(2);
const webSource = path.join(__dirname, '..', '..', 'web');
const site = path.join(workDir, 'offline-site');
fs.cpSync(siteDir, site, {recursive: true});
let port = 0, url = '';

// A free port, kept for the whole test: the site's origin, which the worker belongs to.
async function choosePort() {
  port = await freePort();
  url = `http://127.0.0.1:${port}/`;
}

let server = null;
async function serve() {
  server = await startServer('python3', ['-m', 'http.server', String(port), '--bind', '127.0.0.1', '--directory', site],
                             url, {stdio: 'ignore'});
}
async function stopServing() {
  await stopServer(server);
  server = null;
}

// A new version: the program's file changed, then the site stamped as the build does.
function deploy() {
  fs.appendFileSync(path.join(site, 'zmatch.js'), '\nwindow.deployedAgain = true;\n');
  execFileSync('cmake', [`-DSOURCE=${webSource}`, `-DSITE=${site}`, '-P', path.join(webSource, 'SiteVersion.cmake')]);
}

// What the page runs: its version, the program's and the WebAssembly's addresses.
const running = (page) => page.evaluate(() => ({
  page: new URL(document.querySelector('script[src^="zmatch.js"]').src).search,
  program: performance.getEntriesByType('resource').map((entry) => new URL(entry.name))
    .filter((address) => /zmatch\.(js|wasm)$/.test(address.pathname)).map((address) => address.pathname + address.search),
  deployedAgain: window.deployedAgain === true,
  firstFrame: Module.zmatchPage.firstFrameAt !== null,
}));
const sameVersion = (seen) => seen.program.length === 2 && seen.program.every((file) => file.endsWith(seen.page));

// The page, once its worker holds this version's files and serves the page.
async function served(page, version) {
  await page.waitForFunction(async (version) => navigator.serviceWorker.controller &&
    (await caches.keys()).join() === 'zmatch-' + version, {timeout: 20000, polling: 100}, version);
}

async function reload(page) {
  await page.reload({waitUntil: 'load'});
  await settled(page);
}

run(async () => {
  await choosePort();
  await serve();
  const browser = await launch(path.join(workDir, 'offline-profile'));
  try {
    console.log('Offline: after one visit the page is installable and opens without the server');
    const page = await browser.newPage();
    page.on('pageerror', (error) => check(false, 'the page: ' + error.message));
    await page.setViewport({width: 1300, height: 1000});
    await page.goto(url, {waitUntil: 'load'});
    await settled(page);
    await page.keyboard.type('1');  // a step into the entry screen: a canvas of this visit's own
    await settled(page);
    const first = await running(page);
    await served(page, first.page.slice(3));
    const cdp = await page.createCDPSession();
    const {installabilityErrors} = await cdp.send('Page.getInstallabilityErrors');
    check(installabilityErrors.length === 0,
          `the browser finds the page installable (${installabilityErrors.map((e) => e.errorId).join(', ') || 'no errors'})`);
    const canvas = await canvasPixels(page);
    // A tool used once (here zmatch-synth's help) is kept with the version for use offline.
    const toolRuns = () => page.evaluate(async () => {
      const answer = await Module.zmatchTools.runTool('zmatch-synth', ['--help'], {}, []);
      return answer.status === 0 && answer.out.startsWith('usage:');
    });
    check(await toolRuns(), 'a tool runs in the page');

    await stopServing();
    await reload(page);
    const offline = await running(page);
    check(offline.firstFrame && sameVersion(offline) && offline.page === first.page,
          `with the server stopped, a reload shows the first frame (version ${offline.page})`);
    await page.keyboard.type('1');
    await settled(page);
    check((await canvasPixels(page)).equals(canvas), 'and the same step gives the same screen as online');
    check(await toolRuns(), 'and the tool used online runs offline');

    console.log('A new version: the next reload runs it, never part old and part new, then offline too');
    deploy();
    await serve();
    await reload(page);
    const fresh = await running(page);
    check(fresh.deployedAgain && fresh.page !== first.page && sameVersion(fresh),
          `the first reload after the deployment runs the new version (${fresh.program.join(', ')})`);
    await served(page, fresh.page.slice(3));
    await stopServing();
    await reload(page);
    const after = await running(page);
    check(after.deployedAgain && after.page === fresh.page && sameVersion(after) && after.firstFrame,
          `offline again, the page runs the new version (${after.program.join(', ')})`);
  } finally {
    await browser.close();
    if (server) await stopServing();
  }
}, () => {
  if (server) server.kill();
});
