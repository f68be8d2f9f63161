// The 10-ohm example built and tuned by keyboard alone in Debian's Chromium (headless), the
// page's own controls included: Tab leaves the program's screen for Share design, Tools, Help
// and the design as text, Enter and Space act on them, Esc closes the dialogs, Shift+Tab comes
// back to the screen; no key typed on the page's controls reaches the program, and at each of
// tests/web/session.txt's snapshots the canvas must equal the desktop's screen after the same
// session typed (tests/web/Reference.cpp). On the way the accessibility tree (read through the
// DevTools protocol) must give the entry screen's question, the number being typed and its
// table, and the editor's elements; and a character typed with AltGr must reach the program.
//   node keyboard-test.js URL REFERENCE_DIR WORK_DIR
'use strict';
const fs = require('fs');
const path = require('path');
const {launch, settled, canvasPixels, differenceFromDesktop, waitForFile, downloadInto, check, run} = require('./driver');

const [url, referenceDir, workDir] = process.argv.slice(2);

// The accessibility tree's nodes as the browser gives them to a screen reader: role, name and
// the text of the node and everything below it.
async function accessible(page) {
  const tree = await page.accessibility.snapshot({interestingOnly: false});
  const nodes = [];
  const walk = (node) => {
    // A named node's name is its text; its children (the text boxes of the name) say it again.
    const below = (node.children || []).map(walk).filter(Boolean).join(' ');
    const text = node.name || below;
    nodes.push({role: node.role, name: node.name || '', text});
    return text;
  };
  walk(tree);
  return nodes;
}
const hasNode = (nodes, role, pattern) => nodes.some((n) => n.role === role && pattern.test(n.text));

run(async () => {
  const browser = await launch(path.join(workDir, 'keyboard-profile'));
  try {
    const page = await browser.newPage();
    page.on('pageerror', (error) => check(false, 'the page: ' + error.message));
    await page.setViewport({width: 1300, height: 1000});
    const downloads = path.join(workDir, 'keyboard-downloads');
    const cdp = await downloadInto(page, downloads);
    await page.goto(url, {waitUntil: 'load'});
    await settled(page);
    // Every key the program takes, as it takes it.
    await page.evaluate(() => {
      window.programKeys = [];
      const take = Module.zmatchPage.takeKey;
      Module.zmatchPage.takeKey = () => {
        const key = take();
        if (key !== null) window.programKeys.push(key);
        return key;
      };
    });
    const programKeys = () => page.evaluate(() => window.programKeys.splice(0));
    const focused = () => page.evaluate(() => {
      const e = document.activeElement;
      return e ? e.id || e.textContent.trim().slice(0, 30) || e.tagName : null;
    });
    const inside = (id) => page.evaluate((id) => document.getElementById(id).contains(document.activeElement), id);
    const keys = async (...steps) => {
      for (const step of steps) {
        if (/^[A-Z][A-Za-z]+$|^F\d+$/.test(step)) await page.keyboard.press(step);
        else await page.keyboard.type(step);
      }
      await settled(page);
    };
    const same = async (name) => {
      await settled(page);
      const difference = differenceFromDesktop(referenceDir, workDir, name, await canvasPixels(page));
      check(!difference, difference || `${name}: the canvas is the desktop's screen, pixel for pixel`);
    };
    // Tab (or Shift+Tab) until `id` has the focus; the count of presses, or -1.
    const tabTo = async (id, back = false) => {
      for (let presses = 1; presses <= 12; presses++) {
        if (back) await page.keyboard.down('Shift');
        await page.keyboard.press('Tab');
        if (back) await page.keyboard.up('Shift');
        if ((await focused()) === id) return presses;
      }
      return -1;
    };
    // The screen in words, once it says what `pattern` matches.
    const wordsSay = (pattern) => page.waitForFunction((source) =>
      new RegExp(source).test(document.getElementById('screenWords').textContent), {timeout: 5000}, pattern.source)
      .then(() => true, () => false);

    check((await focused()) === 'screen', `the program's screen has the focus at the start (${await focused()})`);
    await same('start');

    // ---- The entry screen, spoken ----
    await keys('1', 'Enter', '10');
    check(await wordsSay(/Freq: 10/), 'the number being typed is in the screen\'s words');
    let tree = await accessible(page);
    check(tree.some((n) => /Enter FREQUENCY #1 in Mhz/.test(n.name)), 'the accessibility tree gives the question being asked');
    check(tree.some((n) => /Freq: 10\b/.test(n.name)), 'the accessibility tree gives the number being typed');
    await keys('0', 'Enter', '10', 'Enter', '0', 'Enter', 'Enter');
    await same('entry');
    check(await wordsSay(/Selected: frequency 1, 100\.00 MHz/), 'the table\'s selected cell is spoken');
    tree = await accessible(page);
    check(hasNode(tree, 'table', /Impedances entered/) && hasNode(tree, 'row', /^100\.00 10\.00 0\.00 10\.00 infinite 50\.00 0\.00 50\.00 infinite$/),
          'the accessibility tree gives the entry table: 100 MHz, the 10-ohm load and the 50-ohm source');
    check(tree.some((n) => /press RIGHT mouse button or ESC when done/.test(n.name)), 'and the question on the table');

    // ---- The page's controls, by keyboard: no key of these reaches the program ----
    await programKeys();
    // (The program saves the design a moment after a change, not at once.)
    await page.waitForFunction(() => FS.analyzePath(Module.zmatchPage.designPath).exists, {timeout: 10000});
    check((await tabTo('share')) > 0, 'Tab leaves the screen and reaches Share design');
    await keys('Enter');
    await page.waitForFunction(() => location.hash.length > 10, {timeout: 5000}).catch(() => {});
    const shared = await page.evaluate(() => location.hash);
    check(shared.startsWith('#design='), `Enter on Share design puts the design in the address (${shared.slice(0, 20)}...)`);
    check((await tabTo('toolsLink')) === 1, 'Tab goes on to Tools');
    await keys(' ');
    check(await inside('tools'), `Space on Tools opens its panel, with the focus in it (${await focused()})`);
    await keys('Escape');
    check(await page.$eval('#tools', (e) => e.hidden) && (await focused()) === 'toolsLink',
          'Esc closes Tools and the focus goes back to its link');
    check((await tabTo('helpLink')) === 1, 'Tab goes on to Help');
    await keys('Enter');
    const helpText = await page.$eval('#help', (e) => (e.hidden ? '' : e.textContent));
    check(await inside('help'), 'Enter on Help opens it, with the focus in it');
    check(/F6/.test(helpText) && /Tab/.test(helpText), 'Help names F6 and the key that leaves the screen');
    await keys('Tab', 'Enter');
    check(await page.$eval('#help', (e) => e.hidden) && (await focused()) === 'helpLink',
          'Tab and Enter on its Close button close Help, the focus back on its link');
    check((await tabTo('The design as text')) > 0, 'Tab reaches the design as text');
    await keys('Enter');
    check(await page.$eval('#asText', (e) => e.open), 'Enter opens the design as text');
    const back = await tabTo('screen', true);
    check(back > 0, `Shift+Tab comes back to the program's screen (${back} presses)`);
    const ring = await page.$eval('#screen', (e) => e.matches(':focus-visible') &&
                                  `${getComputedStyle(e).outlineStyle} ${parseFloat(getComputedStyle(e).outlineOffset) >= 0}`);
    check(ring === 'solid true', `the screen shows a ring around it, not over its pixels, while it has the focus (${ring})`);
    const leaked = await programKeys();
    check(leaked.length === 0, `no key typed on the page's controls reached the program (${leaked.join(' ') || 'none'})`);

    // ---- The editor, spoken ----
    await keys('Escape', '3', '31.8');
    check(await wordsSay(/Adding a series inductor/), 'the editor\'s choice is spoken');
    await keys('31', 'Enter', '2', '63.662', 'Enter');
    await same('editor');
    check(await wordsSay(/2 elements/), 'the editor\'s elements are in its words');
    tree = await accessible(page);
    check(hasNode(tree, 'listitem', /SERIES IND: +31\.831nH/) && hasNode(tree, 'listitem', /SHUNT CAP: +63\.662pF/),
          'the accessibility tree gives the editor\'s elements');

    // ---- The tuning screen: @ with AltGr (Ctrl+Alt on Windows, Q on a German keyboard) ----
    await keys('Escape');
    await same('tuning');
    check(await page.$eval('#screenWords', (e) => e.hidden), 'the entry and editor words are gone on the tuning screen');
    await programKeys();
    for (const [key, code] of [['q', 'KeyQ'], ['@', 'KeyQ']]) {
      await cdp.send('Input.dispatchKeyEvent', {type: 'keyDown', modifiers: 3, key, code, text: key === '@' ? key : ''});
      await cdp.send('Input.dispatchKeyEvent', {type: 'keyUp', modifiers: 3, key, code});
    }
    await settled(page);
    const altGr = await programKeys();
    check(altGr.join(' ') === '@', `AltGr+Q reaches the program as @, Ctrl+Alt+Q as nothing (${altGr.join(' ') || 'nothing'})`);
    await same('step');
    await keys('PageDown');
    await same('q-overlay');

    // ---- A tool by keyboard: Tools, Tab to Node table, Enter ----
    check((await tabTo('toolsLink')) > 0, 'Tab reaches Tools from the screen');
    await keys('Enter');
    check((await tabTo('exportNodes')) > 0, 'Tab walks the panel\'s buttons to Node table');
    const before = new Set(fs.readdirSync(downloads));
    await keys('Enter');
    let table = null;
    for (let waited = 0; waited < 30000 && !table; waited += 200) {
      const fresh = fs.readdirSync(downloads).filter((name) => !before.has(name) && name.endsWith('.csv'));
      if (fresh.length) table = await waitForFile(path.join(downloads, fresh[0]), 5000);
      else await new Promise((resolve) => setTimeout(resolve, 200));
    }
    check(table !== null && /^node/im.test(table.toString()), `Enter on Node table downloads the node table (${table ? table.length + ' bytes' : 'nothing'})`);
    await keys('Escape');
    check((await focused()) === 'toolsLink', 'Esc closes Tools');
  } finally {
    await browser.close();
  }
});
