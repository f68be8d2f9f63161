// What the browser tests share: Debian's Chromium started headless on a profile of its own,
// and the page's program followed from outside.
'use strict';
const fs = require('fs');
const path = require('path');
const net = require('net');
const {spawn} = require('child_process');
const puppeteer = require('puppeteer-core');

const Width = 640, Height = 480;

function launch(profile) {
  return puppeteer.launch({
    executablePath: '/usr/bin/chromium',
    headless: true,
    userDataDir: profile,
    args: ['--no-sandbox', '--disable-gpu', '--disable-quic', '--no-first-run', '--disable-background-networking',
           '--disable-component-update', '--disable-sync'],
  });
}

// A free port on this machine.
async function freePort() {
  const probe = net.createServer();
  await new Promise((resolve) => probe.listen(0, '127.0.0.1', resolve));
  const port = probe.address().port;
  await new Promise((resolve) => probe.close(resolve));
  return port;
}
// A server of a test's own, `command` with `args` (spawn's `options`), once it answers at `url`.
async function startServer(command, args, url, options) {
  const server = spawn(command, args, options);
  for (let i = 0; i < 50; i++) {
    try {
      await fetch(url);
      return server;
    } catch (e) {
      await sleep(100);
    }
  }
  server.kill();
  throw new Error(`${command}: the server did not start`);
}
async function stopServer(server) {
  const ended = new Promise((resolve) => server.once('exit', resolve));
  server.kill();
  await ended;
}

// A script's checks: each says ok or FAIL, and finish() ends the script with status 1 when any
// failed.
let failures = 0;
function fail(message) {
  console.error('FAIL: ' + message);
  failures++;
}
function check(ok, message) {
  if (ok) console.log('  ok: ' + message);
  else fail(message);
}
function finish() {
  if (failures) {
    console.error(`${failures} check(s) failed`);
    process.exit(1);
  }
}
// Runs a test script's body: the checks' verdict once it ends, its stack if it throws (after
// `onError`, which stops what the script started).
function run(body, onError = () => {}) {
  body().then(finish, (error) => {
    console.error('FAIL: ' + error.stack);
    onError();
    process.exit(1);
  });
}

const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

// The program has handled every input and sits waiting for more; the browser's storage holds
// whatever it saved.
async function settled(page) {
  await page.waitForFunction(() => Module.zmatchPage && Module.zmatchPage.waiting && !Module.zmatchPage.storing,
                             {timeout: 20000, polling: 20});
}

// A finger on a button of the page (the touch strip's, by id) for `ms`, by default a tenth of a
// second, as a short press is; then the program has handled it.
async function pressButton(page, id, ms = 100) {
  const r = await page.$eval('#' + id, (e) => e.getBoundingClientRect().toJSON());
  const touch = await page.touchscreen.touchStart(r.x + r.width / 2, r.y + r.height / 2);
  await sleep(ms);
  await touch.end();
  await settled(page);
}

// The page's point for a framebuffer pixel: its centre.
async function pagePoint(page, x, y) {
  return page.evaluate((x, y, w, h) => {
    const r = document.getElementById('screen').getBoundingClientRect();
    return {x: r.left + (x + 0.5) * r.width / w, y: r.top + (y + 0.5) * r.height / h};
  }, x, y, Width, Height);
}

// On a screen where fingers go through the magnifier (web/touch.js): the page's point of the
// program's pixel (x, y) in the magnifier's view, with `margin` CSS px of the view around it.
// When the view does not show it so, a tap on the canvas at `aim(point)` (the pixel's own page
// point unless given) brings the magnifier up there first.
async function magnifiedPoint(page, x, y, margin = 0, aim = (point) => point) {
  const inView = () => page.evaluate((x, y, margin) => {
    const view = document.getElementById('loupeView');
    if (!view || view.closest('#loupe').hidden) return null;
    const {shown, scale} = Module.zmatchTouch, r = view.getBoundingClientRect();
    const px = (x + 0.5 - shown.left) * scale, py = (y + 0.5 - shown.top) * scale;
    const within = (v, size) => v - margin >= 0 && v + margin <= size;
    return within(px, r.width) && within(py, r.height) ? {x: r.left + px, y: r.top + py} : null;
  }, x, y, margin);
  let point = await inView();
  if (point) return point;
  const landed = aim(await pagePoint(page, x, y));
  await page.touchscreen.tap(landed.x, landed.y);
  point = await inView();
  if (!point) throw new Error(`a tap at (${landed.x.toFixed(1)}, ${landed.y.toFixed(1)}) did not bring up the magnifier ` +
                              `with the screen's (${x}, ${y}) and ${margin} px around it in view`);
  return point;
}

// The canvas as RGB bytes, row after row.
async function canvasPixels(page) {
  const data = await page.evaluate(() => {
    // The program's own 640x480 picture, before the page scales it to the window.
    const rgba = Module.zmatchPage.picture.data;
    let text = '';
    for (let i = 0; i < rgba.length; i += 4) text += String.fromCharCode(rgba[i], rgba[i + 1], rgba[i + 2]);
    return btoa(text);
  });
  return Buffer.from(data, 'base64');
}

// The file's bytes once it is there (a download), or null after `ms`.
async function waitForFile(file, ms) {
  for (let waited = 0; waited < ms; waited += 50) {
    if (fs.existsSync(file)) return fs.readFileSync(file);
    await sleep(50);
  }
  return null;
}

// Downloads of `page` go to the folder `dir`, made if need be; answers the page's DevTools session.
async function downloadInto(page, dir) {
  fs.mkdirSync(dir, {recursive: true});
  const cdp = await page.createCDPSession();
  await cdp.send('Browser.setDownloadBehavior', {behavior: 'allow', downloadPath: dir});
  return cdp;
}

// The canvas's RGB bytes against the desktop's screen NAME.rgb in referenceDir: null when they
// are equal, pixel for pixel; otherwise what differs, with the canvas left in workDir as
// NAME.browser.rgb.
function differenceFromDesktop(referenceDir, workDir, name, pixels) {
  const expected = fs.readFileSync(path.join(referenceDir, name + '.rgb'));
  if (pixels.length !== expected.length) return `${name}: the canvas has ${pixels.length / 3} pixels`;
  let differing = 0, first = -1;
  for (let i = 0; i < pixels.length; i += 3)
    if (pixels[i] !== expected[i] || pixels[i + 1] !== expected[i + 1] || pixels[i + 2] !== expected[i + 2]) {
      if (first < 0) first = i / 3;
      differing++;
    }
  if (differing === 0) return null;
  fs.writeFileSync(path.join(workDir, name + '.browser.rgb'), pixels);
  return `${name}: ${differing} pixels differ from the desktop's, the first at (${first % Width}, ` +
         `${Math.floor(first / Width)}); the canvas is in ${name}.browser.rgb`;
}

module.exports = {Width, Height, launch, freePort, startServer, stopServer, check, fail, finish, run, sleep, settled, pressButton, pagePoint, magnifiedPoint, canvasPixels,
                  differenceFromDesktop, waitForFile, downloadInto};
