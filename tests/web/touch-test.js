// The 10-ohm example built and tuned by touch alone on a phone-sized screen (390x844, touch
// emulated in Debian's Chromium), by a finger's area rather than exact taps: every tap lands at a
// random point (seeded, the same on each run) within a fingertip's reach (7 mm, 26 CSS px) of its
// target's centre. A tap on the screen brings up the magnifier around it; the screens' keypads,
// the editor's boxes and the tuning screen's arrows are then tapped in the magnifier, the strip's
// buttons below the canvas as they are; no mouse and no key. At each of tests/web/session.txt's
// snapshots the canvas must equal the desktop's screen after the same session typed
// (tests/web/Reference.cpp), and the strip's Listing, after a tap on an arrow, must download the
// desktop's print job (a key from the strip acts on no button under the last tap). On the way, a
// tap on the window of a number field being read must bring up the device's keyboard for
// numbers, and a tap elsewhere must not.
//   node touch-test.js URL REFERENCE_DIR WORK_DIR
'use strict';
const fs = require('fs');
const path = require('path');
const {launch, settled, magnifiedPoint, canvasPixels, differenceFromDesktop, waitForFile, check, run} = require('./driver');

const [url, referenceDir, workDir] = process.argv.slice(2);

// Where the screens take a finger, in the program's 640x480 pixels (from ui/NumberField.cpp,
// editor/Palette.cpp and readouts/MainLayout.h).
// The keypad's keys: the centre of each key's hit rectangle, from the number field's anchor.
const KeypadKeys = {
  '7': [15, 18], '8': [50, 18], '9': [85, 18], '4': [15, 60], '5': [50, 60], '6': [85, 60],
  '1': [15, 102], '2': [50, 102], '3': [85, 102], '0': [15, 144], '.': [50, 144], '\n': [102, 144],
};
const EntryField = {x: 500, y: 52};   // the impedance entry screen's number field
const EditorField = {x: 492, y: 52};  // the editor's
// Inside the number field's window, above the keypad, on both screens.
const FieldWindow = {x: 560, y: 25};
// The editor's boxes: 3 (series inductor) and 2 (shunt capacitor).
const PaletteBox = {'3': {x: 205, y: 90}, '2': {x: 125, y: 90}};
// The tuning screen's up arrows: the selected element's second value (L), and Q.
const InductanceUpArrow = {x: 203, y: 8};
const QUpArrow = {x: 261, y: 8};

// A fingertip 7 mm across, centred on the target, lands anywhere within this of its centre.
const FingertipCss = 26;
// Seeded draws (mulberry32), so that a failure comes again on the next run.
let seed = 33;
function random() {
  seed = (seed + 0x6d2b79f5) | 0;
  let t = Math.imul(seed ^ (seed >>> 15), 1 | seed);
  t = (t + Math.imul(t ^ (t >>> 7), 61 | t)) ^ t;
  return ((t ^ (t >>> 14)) >>> 0) / 4294967296;
}
// A point anywhere within the fingertip of (x, y), evenly over its area.
function fingertip(x, y) {
  const r = FingertipCss * Math.sqrt(random()), angle = 2 * Math.PI * random();
  return {x: x + r * Math.cos(angle), y: y + r * Math.sin(angle)};
}

run(async () => {
  const browser = await launch(path.join(workDir, 'touch-profile'));
  try {
    const page = await browser.newPage();
    page.on('pageerror', (error) => check(false, 'the page: ' + error.message));
    await page.setViewport({width: 390, height: 844, isMobile: true, hasTouch: true});
    // A key, or a mouse button on the canvas, that reaches the page fails the test: every
    // input is a finger.
    await page.evaluateOnNewDocument(() => {
      window.notByTouch = [];
      window.addEventListener('keydown', (event) => window.notByTouch.push('key ' + event.key), true);
      window.addEventListener('mousedown', (event) => event.target.id === 'screen' && window.notByTouch.push('mouse'), true);
    });
    const downloads = path.join(workDir, 'touch-downloads');
    fs.mkdirSync(downloads, {recursive: true});
    const cdp = await page.createCDPSession();
    await cdp.send('Browser.setDownloadBehavior', {behavior: 'allow', downloadPath: downloads});
    await page.goto(url, {waitUntil: 'load'});
    await settled(page);

    const same = async (name) => {
      await settled(page);
      const difference = differenceFromDesktop(referenceDir, workDir, name, await canvasPixels(page));
      check(!difference, difference || `${name}: the canvas is the desktop's screen, pixel for pixel`);
    };
    // A tap on the screen's pixel (x, y) in the magnifier, which a tap on the screen there first
    // brings up around it where it does not show it with a whole fingertip around.
    let taps = 0;
    const tap = async ({x, y}) => {
      const point = await magnifiedPoint(page, x, y, FingertipCss, (near) => fingertip(near.x, near.y));
      const landed = fingertip(point.x, point.y);
      await page.touchscreen.tap(landed.x, landed.y);
      taps++;
      await settled(page);
    };
    const keypad = async (field, text) => {
      for (const c of text) await tap({x: field.x + KeypadKeys[c][0], y: field.y + KeypadKeys[c][1]});
    };
    // A finger on a button of the strip for a tenth of a second, as a short press is.
    const press = async (id) => {
      const r = await page.$eval('#' + id, (e) => e.getBoundingClientRect().toJSON());
      const landed = fingertip(r.x + r.width / 2, r.y + r.height / 2);
      const touch = await page.touchscreen.touchStart(landed.x, landed.y);
      await new Promise((resolve) => setTimeout(resolve, 100));
      await touch.end();
      await settled(page);
    };
    const keyboardUp = () => page.evaluate(() => {
      const focused = document.activeElement;
      return focused && focused.id === 'touchInput' ? focused.inputMode : null;
    });
    const putKeyboardAway = () => page.evaluate(() => document.activeElement.blur());

    await same('start');
    // The entry screen: one frequency, 100 MHz, a 10-ohm load and the 50-ohm source (Enter
    // alone), on its keypad. A key of the keypad brings up no keyboard; the field's window does.
    await keypad(EntryField, '1');
    check((await keyboardUp()) === null, 'a tap on the keypad brings up no keyboard');
    await tap(FieldWindow);
    const mode = await keyboardUp();
    check(mode === 'decimal', `a tap on the number field's window brings up the keyboard (${mode}) for numbers`);
    await putKeyboardAway();
    await keypad(EntryField, '\n100\n10\n0\n\n');
    await same('entry');
    await press('touchEscape');
    // The editor: box 3 and 31.831 nH, box 2 and 63.662 pF.
    await tap(PaletteBox['3']);
    await keypad(EditorField, '31.831\n');
    await tap(PaletteBox['2']);
    await keypad(EditorField, '63.662\n');
    await same('editor');
    // No number is being read: the window above the keypad brings up no keyboard.
    await tap(FieldWindow);
    check((await keyboardUp()) === null, 'with no number being read, a tap on the window brings up no keyboard');
    await press('touchEscape');
    await same('tuning');
    // One step of the inductor's value, then the Q overlay one step up.
    await tap(InductanceUpArrow);
    await same('step');
    await tap(QUpArrow);
    await same('q-overlay');
    // Listing, on the strip: the listing downloads, the desktop's print job with plain line feeds.
    await press('touchListing');
    const listing = await waitForFile(path.join(downloads, 'zmatch-listing.txt'), 5000);
    const job = fs.readFileSync(path.join(referenceDir, 'listing.txt'), 'latin1').replace(/\n\r/g, '\n');
    check(listing !== null && listing.toString('latin1') === job,
          `Listing downloads the desktop's listing (${listing ? listing.length + ' bytes' : 'nothing'})`);
    check(taps > 0, `${taps} taps, each within ${FingertipCss} CSS px of its target's centre, did the task`);
    const others = await page.evaluate(() => window.notByTouch);
    check(others.length === 0, `no mouse or key event reached the page (${others.join(', ') || 'none'})`);
  } finally {
    await browser.close();
  }
});
