// The page around the program, in Debian's Chromium (headless): Open design reads a file with
// the program's own reader before it replaces anything; files moved aside do not pile up in the
// browser's storage; the last change survives a tab left idle and then closed; two tabs never
// overwrite each other's design, and the tab that handed it over takes no edit until it takes it
// back; a browser that keeps nothing says so until the tab is closed, and asks then; the page's frame
// scrolls, wraps and words its messages plainly, and says when the program did not start or
// has ended; the canvas fits any window, crisp at any scale; the page's help, its Ctrl+S and
// Ctrl+O, a file dropped on it and the previous design brought back, and its loading line; the
// design as text beside the canvas; a
// finger on a phone-sized screen. Each case runs in a browser context of its own (its own storage).
//   node page-test.js URL DESIGN WORK_DIR    (DESIGN: a design file with elements)
'use strict';
const fs = require('fs');
const path = require('path');
const {launch, sleep, settled, pagePoint, magnifiedPoint, check, pressButton, run} = require('./driver');

const [url, designFile, workDir] = process.argv.slice(2);
const design = fs.readFileSync(designFile);
// (203, 8): the up arrow of the selected element's second value (L in nH), on the top row.
const InductanceUpArrow = {x: 203, y: 8};
// (230, 95): the STEP / CONT button.
const StepModeButton = {x: 230, y: 95};

const elementsIn = (text) => (text ? (text.match(/^\[\[element\]\]/gm) || []).length : -1);

// ---- The page, from outside ----

async function open(context, {viewport = {width: 1300, height: 1000}, wait = true} = {}) {
  const page = await context.newPage();
  page.on('pageerror', (error) => check(false, 'the page: ' + error.message));
  await page.setViewport(viewport);
  await page.goto(url, {waitUntil: 'load'});
  if (wait) await settled(page);
  return page;
}

async function reload(page) {
  await page.reload({waitUntil: 'load'});
  await settled(page);
}

async function keys(page, ...steps) {
  for (const step of steps) {
    if (/^[A-Z][a-z]+$/.test(step)) await page.keyboard.press(step);
    else await page.keyboard.type(step);
  }
  await settled(page);
}
// One frequency, 100 MHz, a 10-ohm load and the 50-ohm source; then the editor.
const enterTerminations = (page) => keys(page, '1', 'Enter', '100', 'Enter', '10', 'Enter', '0', 'Enter', 'Enter', 'Escape');
const addInductor = (page, nH) => keys(page, '3', String(nH), 'Enter');

// The design as the program holds it, and as the browser's storage keeps it.
const keptDesign = (page) => page.evaluate(() => {
  try {
    return FS.readFile(Module.zmatchPage.designPath, {encoding: 'utf8'});
  } catch (e) {
    return null;
  }
});
function storage(page, what) {
  return page.evaluate((what) => new Promise((resolve, reject) => {
    const design = Module.zmatchPage.designPath;
    const request = indexedDB.open(design.slice(0, design.lastIndexOf('/')));
    request.onerror = () => reject(new Error('the storage cannot be opened'));
    request.onsuccess = () => {
      const db = request.result;
      const store = db.transaction('FILE_DATA').objectStore('FILE_DATA');
      const get = what === 'names' ? store.getAllKeys() : store.get(design);
      get.onsuccess = () => {
        db.close();
        if (what === 'names') resolve(get.result.map((key) => key.slice(key.lastIndexOf('/') + 1)));
        else resolve(get.result ? new TextDecoder().decode(get.result.contents) : null);
      };
    };
  }), what);
}
const storedDesign = (page) => storage(page, 'design');
const storedNames = (page) => storage(page, 'names');
const keptNames = (page) => page.evaluate(() => {
  const design = Module.zmatchPage.designPath;
  return FS.readdir(design.slice(0, design.lastIndexOf('/'))).filter((name) => !name.startsWith('.'));
});
// Puts a text in the storage as the kept design, for the next start.
const putKept = (page, text) => page.evaluate(async (text) => {
  FS.writeFile(Module.zmatchPage.designPath, text);
  await new Promise((resolve) => FS.syncfs(false, resolve));
}, text);
const refusedNames = (names) => names.filter((name) => name.startsWith('autosave.zmatch.bad-')).sort();

const text = (page, id) => page.$eval('#' + id, (element) => element.textContent);

async function chooseFile(page, name, bytes) {
  const file = path.join(workDir, 'files', name);
  fs.mkdirSync(path.dirname(file), {recursive: true});
  fs.writeFileSync(file, bytes);
  await (await page.$('#chooser')).uploadFile(file);
}

// ---- The cases ----

async function openDesignChecksFirst(context) {
  console.log('Open design: a file is read first, and only a design replaces the kept one');
  const page = await open(context);
  await enterTerminations(page);
  await addInductor(page, 20);
  await sleep(1200);  // the last save, held back for its turn, is written
  await settled(page);
  const before = await storedDesign(page);
  await page.evaluate(() => { window.notReloaded = true; });
  const designText = design.toString('latin1');
  const refused = [
    {name: 'notes.txt', bytes: 'Matching network for the 10-ohm amplifier\n', why: 'line 1: not a zmatch design'},
    {name: 'picture.png', bytes: Buffer.from('89504e470d0a1a0a0000000d49484452', 'hex'), why: 'line 1: not a zmatch design'},
    {name: 'empty.zmatch', bytes: '', why: 'not a zmatch design'},
    {name: 'cut.zmatch', bytes: designText.slice(0, designText.indexOf('[[element]]') + 30), why: 'damaged'},
    {name: 'huge.zmatch', bytes: Buffer.alloc((1 << 20) + 1, 0x23), why: 'too large to be a design'},
  ];
  for (const file of refused) {
    await chooseFile(page, file.name, file.bytes);
    await page.waitForFunction((name) => document.getElementById('message').textContent.includes(name + ':'),
                               {timeout: 5000}, file.name);
    const said = await text(page, 'message');
    const untouched = await page.evaluate(() => window.notReloaded === true) &&
                      (await storedDesign(page)) === before && (await keptDesign(page)) === before;
    check(said.includes(file.why) && said.includes('the design is left as it is') && untouched,
          `${file.name} is refused (“${said}”) and the design is untouched`);
    await page.keyboard.press('Shift');  // a key clears the message
  }
  // A byte-order mark, as some editors write, is no reason to refuse.
  await Promise.all([page.waitForNavigation({waitUntil: 'load'}),
                     chooseFile(page, 'marked.zmatch', Buffer.concat([Buffer.from('efbbbf', 'hex'), design]))]);
  await settled(page);
  const names = await keptNames(page);
  check(elementsIn(await keptDesign(page)) === elementsIn(designText) && refusedNames(names).length === 0,
        `a design with a byte-order mark opens (kept: ${names.join(', ')})`);
  await page.close();
}

async function refusedFilesDoNotPileUp(context) {
  console.log('Refused files: only the latest stays in the storage, and none larger than a design');
  const page = await open(context);
  // Files moved aside by earlier starts, one of them 30 MB, and a kept design that is no design.
  await page.evaluate(async () => {
    const design = Module.zmatchPage.designPath;
    FS.writeFile(design + '.bad-20260101-000000', new Uint8Array(30 << 20));
    FS.writeFile(design + '.bad-20260102-000000', 'older');
    FS.writeFile(design + '.bad-20260102-000000-2', 'old');
    FS.writeFile(design, 'hello');
    await new Promise((resolve) => FS.syncfs(false, resolve));
  });
  await reload(page);
  let kept = refusedNames(await keptNames(page)), stored = refusedNames(await storedNames(page));
  const latest = kept.length === 1 && await page.evaluate((name) => FS.readFile(
    Module.zmatchPage.designPath.replace(/[^/]*$/, name), {encoding: 'utf8'}), kept[0]);
  check(latest === 'hello' && stored.join() === kept.join(),
        `the refused design is kept beside, the earlier ones removed (kept: ${kept.join(', ')}; stored: ${stored.join(', ')})`);
  // A refused design larger than any design is not kept at all.
  await page.evaluate(async () => {
    FS.writeFile(Module.zmatchPage.designPath, new Uint8Array(3 << 20));
    await new Promise((resolve) => FS.syncfs(false, resolve));
  });
  await reload(page);
  kept = refusedNames(await keptNames(page));
  stored = refusedNames(await storedNames(page));
  check(kept.length === 0 && stored.length === 0,
        `a refused 3 MB file is not kept (kept: ${kept.join(', ')}; stored: ${stored.join(', ')})`);
  await page.close();
}

async function lastChangeSurvivesTheTab(context) {
  console.log('The last change: written within a second when idle, and when the tab is closed');
  let page = await open(context);
  await enterTerminations(page);
  // Two elements in quick succession: the second save waits for its turn.
  await addInductor(page, 10);
  await addInductor(page, 20);
  await sleep(1500);
  const idle = elementsIn(await storedDesign(page));
  check(idle === 2, `1.5 s after the second element, idle, the storage holds ${idle} elements (2)`);
  await addInductor(page, 30);
  await addInductor(page, 40);
  await page.close();  // at once: the fourth element's save is still held back
  page = await open(context);
  const reopened = elementsIn(await keptDesign(page));
  check(reopened === 4, `the tab closed right after the fourth element, reopened: ${reopened} elements (4)`);
  await page.close();
}

async function twoTabsKeepTheirSteps(context) {
  console.log('Two tabs: the second offers to take the design over; no step is lost');
  const first = await open(context);
  await putKept(first, design.toString('latin1'));
  await reload(first);
  const second = await open(context, {wait: false});
  await second.waitForFunction(() => document.getElementById('status').textContent.includes('another tab'),
                               {timeout: 10000});
  check(!(await second.evaluate(() => Module.zmatchPage.running)),
        `the second tab says “${await text(second, 'status')}” and does not start`);
  // A step in the first tab, then the second takes over: it starts on that step.
  await first.bringToFront();
  await keys(first, 'C', '@');
  const firstBefore = await keptDesign(first);
  await second.bringToFront();
  await second.click('#status a');
  await settled(second);
  const taken = await keptDesign(second);
  const said = await text(first, 'status');
  check(taken === firstBefore, 'the second tab starts on the first tab\'s last step');
  check(said.includes('another tab has taken this design over') && said.includes('takes no edit') && !said.includes('Reload'),
        `the first tab says “${said}”`);
  // The first tab takes no edit now, by key or by click, and the storage keeps the second's.
  await first.bringToFront();
  const shown = () => first.evaluate(() => Array.from(Module.zmatchPage.picture.data).join());
  const firstShown = await shown();
  await keys(first, '@', '@');
  const arrow = await pagePoint(first, InductanceUpArrow.x, InductanceUpArrow.y);
  await first.mouse.click(arrow.x, arrow.y);
  // A finger in the magnifier (web/touch.js) presses where it is through page.finger.
  await first.evaluate((at) => {
    Module.zmatchPage.finger('down', at);
    Module.zmatchPage.finger('up', at);
  }, InductanceUpArrow);
  await sleep(1200);
  await settled(first);
  check((await storedDesign(second)) === taken && (await keptDesign(first)) === taken && (await shown()) === firstShown,
        'keys, clicks and the magnifier\'s fingers in the first tab change nothing there and nothing kept');
  await second.bringToFront();
  await keys(second, '@');
  const secondStep = await keptDesign(second);
  // Take it back here: the first tab starts again on the second tab's last step, which stops.
  await first.bringToFront();
  await Promise.all([first.waitForNavigation({waitUntil: 'load'}), first.click('#status a')]);
  await settled(first);
  const back = await text(second, 'status');
  check(secondStep !== taken && (await keptDesign(first)) === secondStep && back.includes('another tab has taken this design over'),
        `Take it back here: the first tab starts on the second tab's step, and the second says “${back}”`);
  await keys(first, '@');
  const firstStep = await keptDesign(first);
  await Promise.all([first.close(), second.close()]);
  const third = await open(context);
  check(firstStep !== secondStep && (await keptDesign(third)) === firstStep,
        'the first tab\'s step, once it took the design back, is in the page opened after both closed');
  await third.close();
}

async function blockedStorageSaysSo() {
  console.log('Site storage blocked: the page says nothing is kept, and Open design opens nothing');
  // A profile whose site data (cookies, IndexedDB) is blocked, as a user may set it.
  const profile = path.join(workDir, 'blocked-profile');
  fs.mkdirSync(path.join(profile, 'Default'), {recursive: true});
  fs.writeFileSync(path.join(profile, 'Default', 'Preferences'),
                   JSON.stringify({profile: {default_content_setting_values: {cookies: 2}}}));
  const browser = await launch(profile);
  try {
    const page = await open(browser.defaultBrowserContext());
    const atStart = await text(page, 'status');
    check(atStart.includes('keeps nothing for this page'), `at start: “${atStart}”`);
    // It stays while the design is worked on, and closing the tab then asks first.
    await enterTerminations(page);
    await page.mouse.click(...Object.values(await pagePoint(page, 320, 240)));
    await settled(page);
    const working = await text(page, 'status');
    check(working === atStart, `after keys and a click: “${working}”`);
    const asked = [];
    page.on('dialog', (dialog) => {
      asked.push(dialog.type());
      dialog.dismiss();  // stay
    });
    await page.close({runBeforeUnload: true});
    await sleep(500);
    check(asked.join() === 'beforeunload' && !page.isClosed(), `closing the tab asks first (asked: ${asked.join() || 'nothing'})`);
    if (page.isClosed()) return;
    await page.evaluate(() => { window.notReloaded = true; });
    await chooseFile(page, 'design.zmatch', design);
    await page.waitForFunction(() => document.getElementById('message').textContent.includes('design.zmatch:'),
                               {timeout: 5000});
    const said = await text(page, 'message');
    check(said.includes('no design can be opened') && await page.evaluate(() => window.notReloaded === true),
          `Open design: “${said}”, and the page goes on`);
  } finally {
    await browser.close();
  }
}

async function theFrame(context) {
  console.log('The frame: a short window scrolls, messages wrap and name no paths, the end is said');
  const page = await open(context, {viewport: {width: 700, height: 400}});
  await putKept(page, 'not a design\n');
  await reload(page);
  const moved = await text(page, 'message');
  check(moved.includes('the kept design') && !moved.includes('/home/'), `a damaged design is reported as “${moved}”`);
  await putKept(page, design.toString('latin1'));
  await reload(page);
  // The whole canvas can be scrolled to: its top row takes a click.
  await page.evaluate(() => window.scrollTo(0, 0));
  const top = await page.$eval('#screen', (canvas) => canvas.getBoundingClientRect().top);
  const before = await keptDesign(page);
  const arrow = await pagePoint(page, InductanceUpArrow.x, InductanceUpArrow.y);
  await page.mouse.click(arrow.x, arrow.y);
  await settled(page);
  check(top >= 0 && (await keptDesign(page)) !== before, `the top row is on the page (canvas top at ${top} px) and its arrow steps`);
  // A long message wraps below the links, which stay where they are.
  const links = () => page.$$eval('#save, #open, #message', (all) => all.map((e) => {
    const r = e.getBoundingClientRect();
    return {left: r.left, right: r.right, cut: e.scrollWidth > e.clientWidth};
  }));
  const [saveBefore] = await links();
  await chooseFile(page, 'a-file-whose-name-goes-on-and-on-'.repeat(5) + '.txt', 'no design here\n');
  await page.waitForFunction(() => document.getElementById('message').textContent.includes('left as it is'), {timeout: 5000});
  const [save, openLink, message] = await links();
  const width = await page.evaluate(() => window.innerWidth);
  check(save.left === saveBefore.left && openLink.right <= width && message.left >= 0 && message.right <= width && !message.cut,
        'a long message wraps within the page and leaves Save and Open in place');
  // X ends the program; the page says so until it is reloaded, whatever is pressed.
  await page.keyboard.press('X');
  await page.waitForFunction(() => Module.zmatchPage.ended !== undefined, {timeout: 5000});
  await page.keyboard.press('Enter');
  await page.mouse.click(arrow.x, arrow.y);
  const ended = await text(page, 'status');
  check(ended.includes('zmatch has ended'), `after X, a key and a click: “${ended}”`);
  await page.close();

  // A program that cannot be loaded, the network failing or the server missing it: one plain
  // sentence.
  for (const [how, answer] of [['the network failing', (r) => r.abort()],
                               ['a server without it', (r) => r.respond({status: 404, body: 'Not found'})]]) {
    const broken = await context.newPage();
    await broken.setBypassServiceWorker(true);  // not the files the worker keeps from the cases before
    await broken.setRequestInterception(true);
    broken.on('request', (request) => (new URL(request.url()).pathname.endsWith('.wasm') ? answer(request) : request.continue()));
    await broken.goto(url, {waitUntil: 'load'});
    await broken.waitForFunction(() => document.getElementById('status').textContent !== '', {timeout: 10000});
    const failed = await broken.evaluate(() => document.getElementById('frame').textContent);
    check(failed.includes('zmatch could not be started in this browser') && !failed.includes('Aborted'),
          `without its program (${how}) the page says “${await text(broken, 'status')}”`);
    await broken.close();
  }
}

async function theCanvasFits(context) {
  console.log('The canvas: the largest size that fits, whole scales pixel for pixel, crisp between them');
  const page = await open(context);
  await putKept(page, design.toString('latin1'));
  await reload(page);  // the tuning screen: lines, text and fills in every colour
  // What the canvas shows: its size, where it is, and against the program's picture the share of
  // device pixels that are exactly the picture's pixel under them (all at a whole scale) and that
  // are one of its colours (nearly all, where only what is left after a whole scale is smoothed).
  const shown = () => page.evaluate(() => {
    const canvas = document.getElementById('screen');
    const r = canvas.getBoundingClientRect();
    const {width, height} = canvas;
    const seen = canvas.getContext('2d').getImageData(0, 0, width, height).data;
    const picture = Module.zmatchPage.picture.data;
    const colours = new Set();
    for (let i = 0; i < picture.length; i += 4) colours.add((picture[i] << 16) | (picture[i + 1] << 8) | picture[i + 2]);
    let same = 0, ofPicture = 0;
    for (let y = 0; y < height; y++)
      for (let x = 0; x < width; x++) {
        const i = 4 * (y * width + x);
        const j = 4 * (Math.floor(y * 480 / height) * 640 + Math.floor(x * 640 / width));
        if (seen[i] === picture[j] && seen[i + 1] === picture[j + 1] && seen[i + 2] === picture[j + 2]) same++;
        if (colours.has((seen[i] << 16) | (seen[i + 1] << 8) | seen[i + 2])) ofPicture++;
      }
    return {width, height, top: r.top, left: r.left, right: r.right, bottom: r.bottom, cssWidth: r.width,
            room: {w: innerWidth, h: innerHeight}, same: same / (width * height), ofPicture: ofPicture / (width * height)};
  });
  // `crisp`: the least share of the picture's colours among the pixels shown at a fractional
  // scale above once (smooth scaling up from the whole scale below gives about 85 %); below once,
  // every scaling blends.
  for (const {w, h, expect, whole, crisp} of [
    {w: 1920, h: 955, expect: (c) => c.bottom - c.top >= 0.9 * 955, crisp: 0.9},  // a maximised browser
    {w: 1280, h: 1100, expect: (c) => c.width === 1280, whole: true},             // twice, exactly
    {w: 640, h: 600, expect: (c) => c.width === 640, whole: true},                // once, exactly
    {w: 400, h: 300, expect: (c) => c.width < 640 && c.width >= 250, crisp: 0},  // below once, not cut
  ]) {
    await page.setViewport({width: w, height: h});
    await sleep(100);
    await settled(page);
    const c = await shown();
    const inside = c.top >= 0 && c.left >= 0 && c.right <= c.room.w + 0.5 && c.bottom <= c.room.h + 0.5;
    const fills = Math.abs(c.right - c.left - w) < 1 || c.bottom - c.top > 0.9 * (h - 60);
    const sharp = whole ? c.same === 1 : c.ofPicture >= crisp;
    const aspect = Math.abs(c.width * 3 / 4 - c.height) <= 0.5;
    check(inside && fills && expect(c) && aspect && c.cssWidth === c.width && sharp,
          `at ${w}x${h} the canvas is ${c.width}x${c.height} at (${c.left}, ${c.top}), ` +
          `${(100 * c.same).toFixed(1)} % of its pixels the picture's under them, ` +
          `${(100 * c.ofPicture).toFixed(1)} % of the picture's colours`);
  }
  // The pointer is read through whatever scale is shown: a click on an arrow at a fractional scale.
  const before = await keptDesign(page);
  const arrow = await pagePoint(page, InductanceUpArrow.x, InductanceUpArrow.y);
  await page.mouse.click(arrow.x, arrow.y);
  await settled(page);
  check((await keptDesign(page)) !== before, 'at 400x300 a click on an arrow steps its value');
  await page.close();
}

async function helpKeysAndDrops(context) {
  console.log('The page\'s own: a loading line, help by F1 and ?, Ctrl+S and Ctrl+O, a file dropped');
  // The program held back a moment: the page says it is loading until the first frame.
  const page = await context.newPage();
  page.on('pageerror', (error) => check(false, 'the page: ' + error.message));
  await page.setViewport({width: 1300, height: 1000});
  // Past the service worker, which would hand the program over from its cache at once.
  await page.setBypassServiceWorker(true);
  await page.setRequestInterception(true);
  page.on('request', (request) => (new URL(request.url()).pathname.endsWith('.wasm') ? sleep(800).then(() => request.continue())
                                                                      : request.continue()));
  await page.goto(url, {waitUntil: 'domcontentloaded'});
  const loading = await page.$eval('#loading', (e) => e.textContent).catch(() => '');
  await settled(page);
  check(loading.includes('Loading') && !(await page.$('#loading')), `“${loading}” until the first frame, then nothing`);
  await putKept(page, design.toString('latin1'));
  await reload(page);

  // Help: F1, "?" and the link show it; Esc, F1 and "?" close it; none of them reaches the program.
  const picture = () => page.evaluate(() => Array.from(Module.zmatchPage.picture.data).join());
  const helpShown = () => page.$eval('#help', (e) => !e.hidden && e.textContent.includes('Tuning screen'));
  const before = await picture();
  const seen = [];
  for (const [open, close] of [['F1', 'Escape'], ['?', 'F1'], ['link', '?']]) {
    if (open === 'link') await page.click('#helpLink');
    else await page.keyboard.press(open);
    seen.push(await helpShown());
    await page.keyboard.press(close);
    seen.push(!(await helpShown()));
  }
  await settled(page);
  check(seen.every(Boolean) && (await picture()) === before && (await keptDesign(page)) === design.toString('latin1'),
        'F1, ? and Help show the keys; Esc, F1 and ? close them; the screen and the design stay as they were');

  // Ctrl+S downloads the design file as Save design does.
  const downloads = path.join(workDir, 'ctrl-s');
  fs.mkdirSync(downloads, {recursive: true});
  const cdp = await page.createCDPSession();
  await cdp.send('Browser.setDownloadBehavior', {behavior: 'allow', downloadPath: downloads,
                                                  browserContextId: context.id});
  await page.keyboard.down('Control');
  await page.keyboard.press('s');
  await page.keyboard.up('Control');
  let saved = null;
  for (let waited = 0; waited < 5000 && !saved; waited += 100) {
    await sleep(100);
    const file = path.join(downloads, 'design.zmatch');
    if (fs.existsSync(file)) saved = fs.readFileSync(file, 'latin1');
  }
  check(saved === (await keptDesign(page)), 'Ctrl+S downloads design.zmatch, the kept design');

  // A file dropped on the page is checked as Open design checks it: a text is refused...
  const drop = (name, text) => page.evaluate((name, text) => {
    const files = new DataTransfer();
    files.items.add(new File([text], name));
    document.getElementById('message').dispatchEvent(new DragEvent('drop', {dataTransfer: files, bubbles: true, cancelable: true}));
  }, name, text);
  await page.evaluate(() => { window.notReloaded = true; });
  await drop('notes.txt', 'Matching network for the 10-ohm amplifier\n');
  await page.waitForFunction(() => document.getElementById('message').textContent.includes('notes.txt:'), {timeout: 5000});
  check(await page.evaluate(() => window.notReloaded === true) && (await keptDesign(page)) === design.toString('latin1') &&
        (await text(page, 'message')).includes('the design is left as it is'), 'a dropped text is refused');
  // ... and a design (this one without its elements) replaces the kept one.
  const emptied = design.toString('latin1').replace(/\n*\[\[element\]\][^]*$/, '\n').replace(/^selectedNode = .*/m, 'selectedNode = 0');
  await Promise.all([page.waitForNavigation({waitUntil: 'load'}), drop('other.zmatch', emptied)]);
  await settled(page);
  const designName = () => page.evaluate(() => Module.zmatchPage.designName());
  check(elementsIn(await keptDesign(page)) === 0 && (await designName()) === 'other', 'a dropped design opens, named after its file');
  // The design it replaced is kept: Previous design brings it back with its name (the downloads'),
  // and the two change places.
  const previousShown = () => page.$eval('#previousLink', (e) => !e.hidden);
  for (const [expected, name] of [[design.toString('latin1'), 'design'], [await keptDesign(page), 'other']]) {
    if (!(await previousShown())) {
      check(false, 'Previous design is offered once a design was opened');
      break;
    }
    await Promise.all([page.waitForNavigation({waitUntil: 'load'}), page.click('#previous')]);
    await settled(page);
    check((await keptDesign(page)) === expected && (await designName()) === name,
          `Previous design brings back the design with ${elementsIn(expected)} element(s), named ${name}`);
  }

  // Ctrl+O asks for a file as Open design does (a file chooser opens only for the page in front).
  await page.bringToFront();
  const [chooser] = await Promise.all([page.waitForFileChooser({timeout: 5000}), (async () => {
    await page.keyboard.down('Control');
    await page.keyboard.press('o');
    await page.keyboard.up('Control');
  })()]);
  const file = path.join(workDir, 'files', 'ctrl-o.zmatch');
  fs.mkdirSync(path.dirname(file), {recursive: true});
  fs.writeFileSync(file, design);
  await Promise.all([page.waitForNavigation({waitUntil: 'load'}), chooser.accept([file])]);
  await settled(page);
  check(elementsIn(await keptDesign(page)) === elementsIn(design.toString('latin1')), 'Ctrl+O opens the design chosen');
  await page.close();
}

async function theDesignAsText(context) {
  console.log('The design as text: the elements, the nodes and the return loss, following each step');
  const page = await open(context);
  await putKept(page, design.toString('latin1'));
  await reload(page);
  const described = () => page.evaluate(() => ({
    spoken: document.getElementById('spoken').textContent,
    elements: [...document.querySelectorAll('#asTextBody li')].map((e) => e.textContent),
    nodes: [...document.querySelectorAll('#asTextBody table')[0].tBodies[0].rows].map((r) =>
      [...r.cells].map((c) => c.textContent)),
    returnLoss: [...document.querySelectorAll('#asTextBody table')[1].tBodies[0].rows].map((r) => r.cells[1].textContent),
  }));
  await page.waitForFunction(() => document.getElementById('spoken').textContent !== '', {timeout: 5000});
  let d = await described();
  // The input impedance worked out here from the listed values: a series inductor on the 10-ohm
  // load, then a shunt capacitor, at 100 MHz.
  const w = 2 * Math.PI * 100e6;
  const expectedInput = (nH, pF) => {
    const [r, x] = [10, w * nH * 1e-9];              // Z1 = 10 + jwL
    const [g, b] = [r / (r * r + x * x), -x / (r * r + x * x) + w * pF * 1e-12];  // Y = 1/Z1 + jwC
    return [g / (g * g + b * b), -b / (g * g + b * b)];
  };
  const valuesIn = (elements) => [Number(/([\d.]+)nH/.exec(elements[0])[1]), Number(/([\d.]+)pF/.exec(elements[1])[1])];
  const inputMatches = (d) => {
    const [r, x] = expectedInput(...valuesIn(d.elements));
    const row = d.nodes[d.nodes.length - 1];
    return Math.abs(Number(row[2]) - r) < 0.01 && Math.abs(Number(row[3]) - x) < 0.01;
  };
  check(d.elements.length === 2 && /^SERIES IND/.test(d.elements[0]) && /^SHUNT CAP/.test(d.elements[1]) &&
        d.nodes.length === 3 && d.nodes[0].slice(2).join() === '10.000,0.000' && inputMatches(d) &&
        Number(d.returnLoss[0]) > 30 && d.spoken.includes('Element 1 of 2: SERIES IND') && d.spoken.includes('return loss'),
        `the elements ${JSON.stringify(d.elements)}, the input ${d.nodes[2].slice(2).join(' ')} ohm, ` +
        `return loss ${d.returnLoss[0]} dB; spoken: “${d.spoken}”`);
  // A tuning step (L up) changes all three, and what is spoken.
  const before = d;
  await keys(page, '@');
  await page.waitForFunction((was) => document.getElementById('spoken').textContent !== was, {timeout: 5000}, before.spoken);
  d = await described();
  check(valuesIn(d.elements)[0] > valuesIn(before.elements)[0] && inputMatches(d) && d.returnLoss[0] !== before.returnLoss[0],
        `after @: ${JSON.stringify(d.elements[0])}, the input ${d.nodes[2].slice(2).join(' ')} ohm; spoken: “${d.spoken}”`);
  // And the step back (2) returns to the first text.
  await keys(page, '2');
  await page.waitForFunction((was) => document.getElementById('spoken').textContent !== was, {timeout: 5000}, d.spoken);
  check((await described()).elements[0] === before.elements[0], 'after @ then 2 the inductor is back where it was');
  await page.close();
}

async function byTouch(context) {
  console.log('Touch: a phone-sized screen, a finger in the magnifier, and the strip below the canvas');
  const page = await open(context, {viewport: {width: 390, height: 844, isMobile: true, hasTouch: true}});
  await putKept(page, design.toString('latin1'));
  await reload(page);
  const strip = await page.$eval('#touchStrip', (e) => !e.hidden);
  const c = await page.$eval('#screen', (e) => e.getBoundingClientRect().toJSON());
  check(strip && c.left >= 0 && c.right <= 390 && c.width >= 380, `the strip is shown, the canvas ${c.width} px wide`);
  const inductance = async () => Number((await keptDesign(page)).match(/^inductance = (\S+)/m)[1]);
  // The screen's buttons are too small for a finger here: they are tapped in the magnifier.
  const arrow = await magnifiedPoint(page, InductanceUpArrow.x, InductanceUpArrow.y);
  // A tap on an arrow steps once.
  const before = await inductance();
  await page.touchscreen.tap(arrow.x, arrow.y);
  await settled(page);
  const tapped = Math.round((await inductance() - before) / 1e-11);
  check(tapped === 1, `a tap on the inductance's up arrow: ${tapped} step(s) (1)`);
  // A tap on STEP / CONT turns CONT on; a finger held on the arrow then steps until lifted.
  const stepMode = await magnifiedPoint(page, StepModeButton.x, StepModeButton.y);
  await page.touchscreen.tap(stepMode.x, stepMode.y);
  await settled(page);
  check(/^continuousStep = 1/m.test(await keptDesign(page)), 'a tap on STEP / CONT turns CONT on');
  const held = await inductance();
  const arrowAgain = await magnifiedPoint(page, InductanceUpArrow.x, InductanceUpArrow.y);
  const finger = await page.touchscreen.touchStart(arrowAgain.x, arrowAgain.y);
  await sleep(500);
  await finger.end();
  await sleep(1200);  // the repeat's last save, held back for its turn
  await settled(page);
  const lifted = await inductance();
  await sleep(500);
  await settled(page);
  const steps = Math.round((lifted - held) / 1e-11);
  check(steps >= 5 && (await inductance()) === lifted, `a finger held 0.5 s in CONT: ${steps} steps, none after it is lifted`);
  // Both buttons: from the tuning screen to the editor, where they remove the last element (a tap
  // too short for the right button's delay presses both all the same); Esc then goes on to the
  // tuning screen.
  const press = (id) => pressButton(page, id);
  await press('touchBoth');
  await pressButton(page, 'touchBoth', 0);
  await press('touchEscape');
  await sleep(1200);  // a save held back for its turn
  await settled(page);
  const left = elementsIn(await keptDesign(page));
  check(left === 1, `Both buttons twice and Esc: ${left} element(s) left (1)`);
  // Keyboard focuses the field that the device's keyboard types into; what it types is a key.
  await press('touchKeys');
  const focused = await page.evaluate(() => document.activeElement.id);
  const typedFrom = await inductance();
  await page.keyboard.sendCharacter('@');  // as an on-screen keyboard inserts text
  await settled(page);
  const typedSteps = Math.round((await inductance() - typedFrom) / 1e-11);
  check(focused === 'touchInput' && typedSteps === 1, `Keyboard, then @ typed on it: ${typedSteps} step(s) (1)`);
  await page.close();
}

run(async () => {
  const browser = await launch(path.join(workDir, 'page-profile'));
  try {
    for (const run of [openDesignChecksFirst, refusedFilesDoNotPileUp, lastChangeSurvivesTheTab, twoTabsKeepTheirSteps,
                       theFrame, theCanvasFits, helpKeysAndDrops, theDesignAsText, byTouch]) {
      const context = await browser.createBrowserContext();
      try {
        await run(context);
      } catch (error) {
        check(false, `${run.name}: ${error.stack}`);
      } finally {
        await context.close();
      }
    }
  } finally {
    await browser.close();
  }
  await blockedStorageSaysSo().catch((error) => check(false, 'blockedStorageSaysSo: ' + error.stack));
});
