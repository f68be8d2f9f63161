// Drives the web page in Debian's Chromium (headless, through the DevTools protocol) on the
// steps of a session file and compares the picture painted at every snapshot with the desktop build's
// screen (tests/web/Reference.cpp) byte for byte; then checks that the listing downloaded by
// "P" is the desktop's print job (with plain line feeds), that the page's files come gzipped,
// that a held button in CONT mode steps and stops on release, and that a press within a frame
// of a release counts, on the arrow pressed. Reports the time from navigation to the first frame.
//   node browser-test.js URL SESSION REFERENCE_DIR WORK_DIR
'use strict';
const fs = require('fs');
const path = require('path');
const {launch, sleep, settled, pagePoint, canvasPixels, differenceFromDesktop, waitForFile, fail, run} = require('./driver');

const [url, sessionFile, referenceDir, workDir] = process.argv.slice(2);
// (203, 8) and (203, 24): the up and down arrows of the selected element's second value (L in nH).
const InductanceUpArrow = {x: 203, y: 8};
const InductanceDownArrow = {x: 203, y: 24};

function compareWithDesktop(name, pixels) {
  const difference = differenceFromDesktop(referenceDir, workDir, name, pixels);
  if (difference) fail(difference);
  else console.log(`${name}: the canvas is the desktop's screen, pixel for pixel`);
}

function readSession() {
  return fs.readFileSync(sessionFile, 'utf8').split('\n').map((line) => line.trim().split(/\s+/))
    .filter((words) => words[0] && !words[0].startsWith('#'));
}

async function openPage(page) {
  await page.goto(url, {waitUntil: 'load'});
  await settled(page);
  // The desktop's scripted pointer rests at (0, 0): so does the page's, over no button.
  const corner = await pagePoint(page, 0, 0);
  await page.mouse.move(corner.x, corner.y);
  await settled(page);
}

run(async () => {
  const browser = await launch(path.join(workDir, 'profile'));
  try {
    const page = await browser.newPage();
    page.on('pageerror', (error) => fail('the page: ' + error.message));
    // What the program writes to the terminal on the desktop.
    page.on('console', (message) => message.text().startsWith('zmatch') && console.log('  program: ' + message.text()));
    await page.setViewport({width: 1300, height: 1000});
    const downloads = path.join(workDir, 'downloads');
    fs.mkdirSync(downloads, {recursive: true});
    const cdp = await page.createCDPSession();
    await cdp.send('Browser.setDownloadBehavior', {behavior: 'allow', downloadPath: downloads});

    // The page's own files come gzipped from scripts/web's server.
    const served = [];
    page.on('response', (response) => served.push(response));
    await openPage(page);
    for (const name of ['/', 'zmatch.js', 'zmatch.wasm']) {
      const response = served.find((r) => new URL(r.url()).pathname === (name === '/' ? '/' : '/' + name));
      const encoding = response && response.headers()['content-encoding'];
      if (encoding !== 'gzip') fail(`${name} came ${encoding ? 'as ' + encoding : 'uncompressed'}`);
      else console.log(`${name}: gzipped, ${response.headers()['content-length']} bytes`);
    }
    const firstFrame = await page.evaluate(() => Module.zmatchPage.firstFrameAt);
    console.log(`first frame: ${firstFrame.toFixed(0)} ms after navigation`);

    for (const [verb, operand] of readSession()) {
      if (verb === 'type') await page.keyboard.type(operand);
      else if (verb === 'press') await page.keyboard.press(operand);
      else if (verb === 'reload') await openPage(page);
      else if (verb === 'snapshot') {
        await settled(page);
        compareWithDesktop(operand, await canvasPixels(page));
      } else throw new Error('not a step: ' + verb);
    }

    // "P" (the session's last step) offers the listing as a download: the desktop's job.
    const listing = await waitForFile(path.join(downloads, 'zmatch-listing.txt'), 5000);
    // The print job's lines end in line feed and carriage return; the file's in line feed.
    const job = fs.readFileSync(path.join(referenceDir, 'listing.txt'));
    const expected = Buffer.from(job.toString('latin1').replace(/\n\r/g, '\n'), 'latin1');
    if (!listing) fail('P offered no listing');
    else if (!job.includes('\n\r') || !listing.equals(expected)) fail('the listing differs from the desktop\'s print job');
    else console.log(`P: the listing downloaded, ${listing.length} bytes, the desktop's print job with plain line feeds`);

    // CONT: the left button held on the inductance's up arrow steps it, about once a frame,
    // until released.
    const inductance = async () => {
      const text = await page.evaluate(() => new TextDecoder().decode(
        FS.readFile(Module.zmatchPage.designPath)));
      return text.match(/^inductance = (\S+)/m)[1];
    };
    await page.keyboard.type('C');
    await settled(page);
    const before = Number(await inductance());
    const arrow = await pagePoint(page, InductanceUpArrow.x, InductanceUpArrow.y);
    await page.mouse.move(arrow.x, arrow.y);
    await page.mouse.down();
    await sleep(500);
    await page.mouse.up();
    await settled(page);
    const released = await canvasPixels(page);
    const afterRelease = Number(await inductance());
    const steps = Math.round((afterRelease - before) / 1e-11);
    await sleep(500);
    const later = await canvasPixels(page);
    if (steps < 5) fail(`CONT: ${steps} steps in half a second held`);
    else if (!released.equals(later)) fail('CONT: the value kept stepping after the release');
    else if (Number(await inductance()) !== afterRelease) fail('CONT: the design kept changing after the release');
    else console.log(`CONT: ${steps} steps of 0.01 nH while held for 0.5 s, none after the release`);

    // A press within a frame of a release: the mouse's events given to the page in one task, so
    // that no read of the program's comes between them. Each press counts, on the arrow pressed.
    const mouse = (events) => page.evaluate((events) => {
      const canvas = document.getElementById('screen');
      for (const [type, x, y] of events)
        canvas.dispatchEvent(new MouseEvent(type, {clientX: x, clientY: y, button: 0, bubbles: true, cancelable: true}));
    }, events);
    const saved = async () => {
      await sleep(1200);  // the last step's save, held back for its turn
      await settled(page);
      return Number(await inductance());
    };
    const down = await pagePoint(page, InductanceDownArrow.x, InductanceDownArrow.y);
    // CONT: the up arrow held 0.2 s, then released and the down arrow pressed at once and held
    // 1.5 s: the value ends below where it started.
    const start = await saved();
    await mouse([['mousedown', arrow.x, arrow.y]]);
    await sleep(200);
    await mouse([['mouseup', arrow.x, arrow.y], ['mousedown', down.x, down.y]]);
    await sleep(1500);
    await mouse([['mouseup', down.x, down.y]]);
    const net = Math.round((await saved() - start) / 1e-11);
    if (net >= 0) fail(`CONT: up held 0.2 s, then down pressed at its release and held 1.5 s: ${net} steps (below 0)`);
    else console.log(`CONT: up held 0.2 s, then down pressed at its release and held 1.5 s: ${net} steps`);
    // STEP: two clicks on the up arrow in one task step twice.
    await page.keyboard.type('C');
    const stepStart = await saved();
    await mouse([['mousedown', arrow.x, arrow.y], ['mouseup', arrow.x, arrow.y],
                 ['mousedown', arrow.x, arrow.y], ['mouseup', arrow.x, arrow.y]]);
    const clicked = Math.round((await saved() - stepStart) / 1e-11);
    if (clicked !== 2) fail(`STEP: two clicks on the up arrow within a frame: ${clicked} step(s) (2)`);
    else console.log('STEP: two clicks on the up arrow within a frame: 2 steps');
  } finally {
    await browser.close();
  }
});
