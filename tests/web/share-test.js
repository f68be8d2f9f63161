// Share design, in Debian's Chromium (headless): the link made in one browser opens the same
// design, and the same canvas, in a browser with a fresh profile; a browser that keeps another
// design asks first and keeps its own until told otherwise; damaged links, links that swell past a
// design's size, links to a text that is no design and a browser without deflate change nothing;
// a link opened while another tab keeps the design waits in the address until it is taken over
// and answered; a design too large for a link says so.
//   node share-test.js URL DESIGN WORK_DIR    (DESIGN: a design file with elements)
'use strict';
const fs = require('fs');
const path = require('path');
const crypto = require('crypto');
const zlib = require('zlib');
const {launch, sleep, settled, canvasPixels, check, run} = require('./driver');

const [url, designFile, workDir] = process.argv.slice(2);
const design = fs.readFileSync(designFile, 'latin1');

async function open(browser, address) {
  const page = await browser.defaultBrowserContext().newPage();
  page.on('pageerror', (error) => check(false, 'the page: ' + error.message));
  await page.setViewport({width: 1300, height: 1000});
  await page.goto(address, {waitUntil: 'load'});
  await settled(page);
  return page;
}

const keptDesign = (page) => page.evaluate(() => {
  try {
    return FS.readFile(Module.zmatchPage.designPath, {encoding: 'utf8'});
  } catch (e) {
    return null;
  }
});
const putKept = (page, text) => page.evaluate(async (text) => {
  FS.writeFile(Module.zmatchPage.designPath, text);
  await new Promise((resolve) => FS.syncfs(false, resolve));
}, text);
const text = (page, id) => page.$eval('#' + id, (element) => element.textContent);
const waitForText = (page, id, words) => page.waitForFunction(
  (id, words) => document.getElementById(id).textContent.includes(words), {timeout: 10000}, id, words);

// Waits until the page has loaded again, settled, on a design other than `before`.
async function reopened(page, before) {
  for (let waited = 0; waited < 20000; waited += 100) {
    try {
      await settled(page);
      const now = await keptDesign(page);
      if (now !== before) return now;
    } catch (e) {
      // the page is being loaded again
    }
    await sleep(100);
  }
  return null;
}

const linkFor = (bytes) => url + '#design=' + zlib.deflateRawSync(bytes).toString('base64url');

run(async () => {
  const sharer = await launch(path.join(workDir, 'share-profile'));
  const other = await launch(path.join(workDir, 'fresh-profile'));
  try {
    console.log('Share design: the link opens the same design in a browser with a fresh profile');
    const page = await open(sharer, url);
    await putKept(page, design);
    await page.reload({waitUntil: 'load'});
    await settled(page);
    await page.click('#share');
    await page.waitForFunction(() => location.hash.startsWith('#design='), {timeout: 5000});
    const link = page.url();
    const shared = await keptDesign(page);
    const canvas = await canvasPixels(page);
    check((await text(page, 'message')).includes('now carries the design') && link.length < 2000,
          `Share design puts the design in the address (${link.length} characters) and says so`);

    const fresh = await open(other, link);
    const opened = await reopened(fresh, null);
    check(opened === shared, 'the fresh browser keeps the shared design');
    check((await canvasPixels(fresh)).equals(canvas), 'and shows the canvas of the tab that shared it');
    check(!fresh.url().includes('#'), 'the address no longer carries the design once it is opened');

    console.log('A different design kept: the page asks, and keeps it until told to open the link');
    await fresh.keyboard.type('C@');
    await settled(fresh);
    await sleep(1200);  // the step's save, held back for its turn, is written
    await settled(fresh);
    const mine = await keptDesign(fresh);
    await fresh.goto('about:blank');
    await fresh.goto(link, {waitUntil: 'load'});
    await waitForText(fresh, 'status', 'other than the one kept');
    await fresh.evaluate(() => { window.notReloaded = true; });
    check(mine !== shared && (await keptDesign(fresh)) === mine, 'while asking, the kept design is untouched');
    await fresh.click('#status a:last-of-type');  // Keep mine
    await sleep(500);
    await settled(fresh);
    check((await keptDesign(fresh)) === mine && await fresh.evaluate(() => window.notReloaded === true),
          'Keep mine keeps it');
    // The link pasted into the same tab's address.
    await fresh.evaluate((hash) => { location.hash = hash; }, new URL(link).hash);
    await waitForText(fresh, 'status', 'other than the one kept');
    await fresh.click('#status a:first-of-type');  // Open the shared design
    check((await reopened(fresh, mine)) === shared, 'Open the shared design opens it');

    console.log('Links that carry no design change nothing');
    const cases = [
      {name: 'not base64url', link: url + '#design=%%%', why: 'carries no design'},
      {name: 'cut short', link: link.slice(0, link.length - 40), why: 'carries no design'},
      {name: 'no design inside', link: linkFor(Buffer.from('Matching network for the 10-ohm amplifier\n')),
       why: 'line 1: not a zmatch design'},
      {name: 'swelling to 64 MB', link: linkFor(Buffer.alloc(64 << 20, 0x23)), why: 'too large to be a design'},
    ];
    for (const bad of cases) {
      await fresh.goto('about:blank');
      await fresh.goto(bad.link, {waitUntil: 'load'});
      await waitForText(fresh, 'message', 'the shared link:');
      await settled(fresh);
      const said = await text(fresh, 'message');
      check(said.includes(bad.why) && said.includes('left as it is') && (await keptDesign(fresh)) === shared,
            `${bad.name}: “${said}”, the design untouched`);
    }

    // A browser without deflate of its own says so, and keeps its design.
    const old = await other.defaultBrowserContext().newPage();
    await old.evaluateOnNewDocument(() => {
      delete window.CompressionStream;
      delete window.DecompressionStream;
    });
    await old.goto(link, {waitUntil: 'load'});
    await waitForText(old, 'message', 'the shared link:');
    await sleep(500);
    // The tab before keeps the design (this one waits to take it over): it holds the same.
    check((await text(old, 'message')).includes('cannot unpack shared links') && (await keptDesign(fresh)) === shared,
          `a browser without deflate: “${await text(old, 'message')}”`);
    await old.close();

    console.log('A link opened while another tab keeps the design: the link waits until it is answered');
    // `fresh` keeps the shared design; a second tab of its browser opens a link to `mine`.
    const mineLink = linkFor(Buffer.from(mine, 'latin1'));
    const waiting = await other.defaultBrowserContext().newPage();
    waiting.on('pageerror', (error) => check(false, 'the page: ' + error.message));
    await waiting.setViewport({width: 1300, height: 1000});
    await waiting.goto(mineLink, {waitUntil: 'load'});
    await waitForText(waiting, 'status', 'another tab');
    const said = await text(waiting, 'status');
    check(said.includes('shared link') && waiting.url() === mineLink,
          `while another tab keeps the design: “${said}”, the link still in the address`);
    await waiting.reload({waitUntil: 'load'});
    await waitForText(waiting, 'status', 'another tab');
    check(waiting.url() === mineLink, 'a reload meanwhile keeps the link');
    await waiting.click('#status a');  // Take it over here
    await waitForText(waiting, 'status', 'other than the one kept');
    check(waiting.url() === mineLink && (await keptDesign(waiting)) === shared,
          'taken over, the tab asks about the link, on the design the other tab kept');
    await waiting.click('#status a:first-of-type');  // Open the shared design
    check((await reopened(waiting, shared)) === mine && !waiting.url().includes('#'), 'Open the shared design opens the link');
    await waiting.close();

    console.log('A design too large for a link says so');
    // A design whose notes (comments) do not compress: 48 KB of them.
    const lines = design.split('\n');
    const notes = Array.from({length: 800}, () => '# ' + crypto.randomBytes(45).toString('base64'));
    const large = [lines[0], ...notes, ...lines.slice(1)].join('\n');
    await putKept(page, large);
    await page.goto(url, {waitUntil: 'load'});
    await settled(page);
    check((await keptDesign(page)) === large, 'the design with 48 KB of notes is kept as it is');
    await page.click('#share');
    await waitForText(page, 'message', 'too large for a link');
    check(!page.url().includes('#'), `Share design says “${await text(page, 'message')}” and leaves the address as it is`);
  } finally {
    await Promise.all([sharer.close(), other.close()]);
  }
});
