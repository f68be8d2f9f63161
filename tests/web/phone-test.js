// The page on a phone, touch emulated in Debian's Chromium (headless): held upright (390x844), a
// pinch on the canvas zooms the page as one on the margin does, and reaches no screen of the
// program; the zoomed page can be moved by a finger on the canvas and pinched back. Held
// sideways (844x390), the controls below the canvas stay on screen, and the magnifier takes the
// half of the window away from the tap. The hint below the canvas tells a finger what to do.
// Screenshots of both are left in WORK_DIR (phone-upright.png, phone-sideways.png).
//   node phone-test.js URL WORK_DIR
'use strict';
const path = require('path');
const {launch, settled, pagePoint, check, run, sleep} = require('./driver');

const [url, workDir] = process.argv.slice(2);

// The program's fingers, counted from the page's side of it.
const fingersSeen = (page) => page.evaluate(() => window.fingers);
async function phone(browser, width, height) {
  const page = await browser.newPage();
  page.on('pageerror', (error) => check(false, 'the page: ' + error.message));
  await page.setViewport({width, height, isMobile: true, hasTouch: true});
  await page.goto(url, {waitUntil: 'load'});
  await settled(page);
  await page.evaluate(() => {
    window.fingers = 0;
    const page = Module.zmatchPage, finger = page.finger;
    page.finger = (...args) => {
      window.fingers++;
      finger(...args);
    };
  });
  return page;
}
const viewport = (page) => page.evaluate(() => ({scale: visualViewport.scale, left: visualViewport.offsetLeft,
                                                  top: visualViewport.offsetTop}));

// Fingers on the page through the browser's own touch input: two drawn apart or together about
// (x, y) from `from` to `to` CSS px each side of it (a pinch), or one drawn by (dx, dy).
async function fingers(cdp, moves) {
  const steps = 10;
  await cdp.send('Input.dispatchTouchEvent', {type: 'touchStart', touchPoints: moves(0)});
  for (let i = 1; i <= steps; i++) {
    await cdp.send('Input.dispatchTouchEvent', {type: 'touchMove', touchPoints: moves(i / steps)});
    await sleep(20);
  }
  await cdp.send('Input.dispatchTouchEvent', {type: 'touchEnd', touchPoints: []});
  await sleep(400);
}
const pinch = (cdp, x, y, from, to) =>
  fingers(cdp, (t) => [{x: x - from - (to - from) * t, y, id: 0}, {x: x + from + (to - from) * t, y, id: 1}]);
const drag = (cdp, x, y, dx, dy) => fingers(cdp, (t) => [{x: x + dx * t, y: y + dy * t, id: 0}]);

run(async () => {
  const browser = await launch(path.join(workDir, 'phone-profile'));
  try {
    console.log('Upright, 390x844: a pinch on the canvas zooms, a finger moves the zoomed page, a pinch zooms back');
    let page = await phone(browser, 390, 844);
    const hint = await page.$eval('#hint', (e) => e.textContent);
    check(!hint.includes('Keys and mouse') && hint.includes('magnif'), 'the hint speaks of fingers: ' + hint.trim().split('\n')[0]);
    await page.screenshot({path: path.join(workDir, 'phone-upright.png')});
    const cdp = await page.createCDPSession();
    const centre = await pagePoint(page, 320, 240);
    await pinch(cdp, centre.x, centre.y, 20, 100);
    const zoomed = await viewport(page);
    check(zoomed.scale > 2, `a pinch on the canvas zooms the page (scale ${zoomed.scale.toFixed(2)})`);
    // A finger drawn up and to the left, on the canvas (zoomed, it fills the window).
    const under = await page.evaluate(() => document.elementFromPoint(300 / visualViewport.scale + visualViewport.offsetLeft,
                                                                      500 / visualViewport.scale + visualViewport.offsetTop).id);
    await drag(cdp, 300, 500, -150, -200);
    const moved = await viewport(page);
    check(under === 'screen' && moved.left > zoomed.left && moved.top > zoomed.top,
          `a finger drawn over the canvas (${under}) moves the zoomed page (${zoomed.left.toFixed(0)},${zoomed.top.toFixed(0)} to ` +
          `${moved.left.toFixed(0)},${moved.top.toFixed(0)})`);
    await pinch(cdp, 195, 300, 150, 10);
    const back = await viewport(page);
    check(back.scale < 1.05, `a pinch back zooms out to the whole page (scale ${back.scale.toFixed(2)})`);
    const magnified = await page.$eval('#loupe', (e) => !e.hidden);
    check((await fingersSeen(page)) === 0 && !magnified,
          'the gestures reached no screen of the program and brought up no magnifier');
    await page.close();

    console.log('Sideways, 844x390: the controls below the canvas on screen, the magnifier beside the tap');
    page = await phone(browser, 844, 390);
    const off = await page.evaluate(() => [...document.querySelectorAll('#hint a, #touchStrip button, #asText summary')]
      .filter((e) => {
        const r = e.getBoundingClientRect();
        return r.top < 0 || r.bottom > innerHeight || r.left < 0 || r.right > innerWidth;
      }).map((e) => e.id || e.textContent));
    check(off.length === 0, `every control below the canvas is on screen (off it: ${off.join(', ') || 'none'})`);
    const scrolls = await page.evaluate(() => document.scrollingElement.scrollHeight > innerHeight);
    check(!scrolls, 'the page fits the window, nothing to scroll to');
    const right = await pagePoint(page, 600, 240);
    await page.touchscreen.tap(right.x, right.y);
    const placed = await page.$eval('#loupe', (e) => {
      const r = e.getBoundingClientRect();
      return {shown: !e.hidden, left: r.left, right: r.right, width: innerWidth};
    });
    check(placed.shown && placed.right <= placed.width / 2 + 1,
          `a tap on the screen's right brings up the magnifier in the left half (${placed.left}-${placed.right})`);
    await settled(page);
    await page.screenshot({path: path.join(workDir, 'phone-sideways.png')});
    check((await fingersSeen(page)) === 0, 'the tap that brought up the magnifier reached no screen of the program');
    // Turned upright with the magnifier open: it is laid out again below the canvas, whole.
    await page.setViewport({width: 390, height: 844, isMobile: true, hasTouch: true});
    await sleep(400);
    const turned = await page.$eval('#loupe', (e) => {
      const r = e.getBoundingClientRect(), canvas = document.getElementById('screen').getBoundingClientRect();
      return {shown: !e.hidden, top: r.top, bottom: r.bottom, canvasBottom: canvas.bottom, height: innerHeight};
    });
    check(turned.shown && turned.top >= turned.canvasBottom - 1 && turned.bottom <= turned.height + 1,
          `turned upright, the open magnifier lies below the canvas and within the window (${turned.top}-${turned.bottom} ` +
          `of ${turned.height}, the canvas ending at ${turned.canvasBottom})`);
    await page.close();
  } finally {
    await browser.close();
  }
});
