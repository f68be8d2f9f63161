// The web page's figures in headless Chromium: the time from navigation to the first frame
// (median of fresh loads), the busy time of a tab left on the tuning screen, and one tuning step
// of the largest circuit (the timing page, bench/BrowserStepTiming.cpp). Run by bench/browser.sh.
//   node browser.js PAGE_URL TIMING_URL
'use strict';
const fs = require('fs');
const os = require('os');
const path = require('path');
const puppeteer = require('puppeteer-core');

const [pageUrl, timingUrl] = process.argv.slice(2);
const FirstFrameLoads = 7;
const IdleSeconds = 10;

const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));
const median = (values) => values.slice().sort((a, b) => a - b)[Math.floor(values.length / 2)];

async function launch() {
  const profile = fs.mkdtempSync(path.join(os.tmpdir(), 'zmatch-bench-'));
  const browser = await puppeteer.launch({
    executablePath: '/usr/bin/chromium', headless: true, userDataDir: profile,
    args: ['--no-sandbox', '--disable-gpu', '--disable-quic', '--no-first-run', '--disable-background-networking',
           '--disable-component-update', '--disable-sync'],
  });
  // Closes the browser and removes its profile, which it may still be writing as it ends.
  const close = async () => {
    await browser.close();
    fs.rmSync(profile, {recursive: true, force: true, maxRetries: 10, retryDelay: 100});
  };
  return {browser, close};
}

// CPU seconds (user + system) of a process and all its descendants, from /proc.
function processTreeCpu(root) {
  const tick = 100;  // USER_HZ
  let total = 0;
  const pending = [root];
  while (pending.length) {
    const pid = pending.pop();
    try {
      const stat = fs.readFileSync(`/proc/${pid}/stat`, 'utf8');
      const fields = stat.slice(stat.lastIndexOf(')') + 2).split(' ');
      total += (Number(fields[11]) + Number(fields[12])) / tick;
      const children = fs.readFileSync(`/proc/${pid}/task/${pid}/children`, 'utf8').trim();
      if (children) pending.push(...children.split(/\s+/).map(Number));
    } catch (e) { /* ended meanwhile */ }
  }
  return total;
}

async function settled(page) {
  await page.waitForFunction(() => Module.zmatchPage && Module.zmatchPage.waiting && !Module.zmatchPage.storing,
                             {timeout: 20000, polling: 20});
}

(async () => {
  // First frame: each load in a fresh browser, from navigation to the first picture painted.
  const firstFrames = [];
  for (let i = 0; i < FirstFrameLoads; i++) {
    const {browser, close} = await launch();
    const page = await browser.newPage();
    await page.goto(pageUrl);
    await page.waitForFunction(() => Module.zmatchPage && Module.zmatchPage.firstFrameAt !== null);
    firstFrames.push(await page.evaluate(() => Module.zmatchPage.firstFrameAt));
    await close();
  }
  console.log(`first frame: median ${median(firstFrames).toFixed(0)} ms after navigation ` +
              `(${firstFrames.map((t) => t.toFixed(0)).join(', ')})`);

  // Idle: the 10-ohm example on the tuning screen, then nothing for a while.
  {
    const {browser, close} = await launch();
    const page = await browser.newPage();
    await page.goto(pageUrl);
    await settled(page);
    for (const keys of ['1\r100\r10\r0\r\r', '\x1b', '331.831\r', '263.662\r', '\x1b']) {
      for (const c of keys) await page.keyboard.press(c === '\r' ? 'Enter' : c === '\x1b' ? 'Escape' : c);
    }
    await settled(page);
    await sleep(2000);
    const cdp = await page.createCDPSession();
    await cdp.send('Performance.enable');
    const metric = async (name) => (await cdp.send('Performance.getMetrics')).metrics.find((m) => m.name === name).value;
    const task0 = await metric('TaskDuration'), cpu0 = processTreeCpu(browser.process().pid);
    await sleep(IdleSeconds * 1000);
    const task1 = await metric('TaskDuration'), cpu1 = processTreeCpu(browser.process().pid);
    console.log(`idle on the tuning screen for ${IdleSeconds} s: the tab's main thread busy ` +
                `${((task1 - task0) * 1000).toFixed(1)} ms (${((task1 - task0) / IdleSeconds * 100).toFixed(2)} %); ` +
                `all of Chromium's processes ${((cpu1 - cpu0) / IdleSeconds * 100).toFixed(2)} % of one core`);
    await close();
  }

  // One tuning step of the largest circuit.
  {
    const {browser, close} = await launch();
    const page = await browser.newPage();
    await page.goto(timingUrl);
    await page.waitForFunction(() => window.stepMicroseconds !== undefined, {timeout: 120000});
    console.log(`browser step: ${(await page.evaluate(() => window.stepMicroseconds)).toFixed(1)} us`);
    await close();
  }
})().catch((error) => {
  console.error(error.stack);
  process.exit(1);
});
