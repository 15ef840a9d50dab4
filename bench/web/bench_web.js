// The browser build's figures, measured in headless Chromium against
// pillfall-cloud serve --web on loopback:
//   transfer   gzipped wasm + js + data + worker + page (what a first visit downloads)
//   firstFrame from navigation to the first frame drawn, on a visit with the
//              service worker installed (the first visit adds one reload for
//              isolation when the server does not send the headers itself)
//   fps        frames drawn per second over 5 s in a level
//   memory     JS heap in use and the wasm memory, in MiB, in the level
//   lighthouse the mobile performance and accessibility scores (with total
//              blocking time, time to interactive and the longest main-thread
//              task of the load), the median of
//              three runs on a fresh profile each (PF_LIGHTHOUSE names the
//              CLI; run.sh installs it beside the test driver)
// Run: bench/web/run.sh (after make web and make build).
'use strict';
const fs = require('fs');
const os = require('os');
const path = require('path');
const puppeteer = require('puppeteer-core');
const t = require('../../tools/web/browser_test.js');

const { execFileSync } = require('child_process');

const web = process.env.PF_WEB;
const median = (xs) => xs.slice().sort((a, b) => a - b)[Math.floor(xs.length / 2)];

// Lighthouse's default profile is a throttled phone; scores as 0-100.
function lighthouse(url) {
  const runs = [];
  for (let i = 0; i < 3; i++) {
    const out = execFileSync(process.env.PF_LIGHTHOUSE, [url, '--only-categories=performance,accessibility',
      '--output=json', '--quiet',
      // The old headless mode: the new one loses the trace of the page's load here (NO_NAVSTART).
      '--chrome-flags=--headless --no-sandbox --disable-dev-shm-usage --use-angle=swiftshader --enable-unsafe-swiftshader'],
    { env: { ...process.env, CHROME_PATH: process.env.PF_CHROMIUM || '/usr/bin/chromium' }, maxBuffer: 64 << 20 });
    const report = JSON.parse(out);
    runs.push({ performance: Math.round(report.categories.performance.score * 100),
      accessibility: Math.round(report.categories.accessibility.score * 100),
      tbtMs: Math.round(report.audits['total-blocking-time'].numericValue),
      // The longest main-thread task of the load, on the throttled phone's clock.
      longestTaskMs: Math.round(Math.max(0, ...((report.audits['long-tasks'].details || {}).items || []).map((x) => x.duration))),
      ttiMs: Math.round(report.audits.interactive.numericValue) });
  }
  const pick = (k) => median(runs.map((r) => r[k]));
  return { performance: pick('performance'), accessibility: pick('accessibility'), tbtMs: pick('tbtMs'), ttiMs: pick('ttiMs'),
    longestTaskMs: pick('longestTaskMs'),
    runs: runs.map((r) => r.performance) };
}
const kib = (n) => Math.round(n / 1024);

async function main() {
  // The program's files under the build's content-hashed names (the map sits beside the served folder).
  const named = JSON.parse(fs.readFileSync(path.join(web, '..', 'pillfall-files.json'), 'utf8'));
  const transferred = ['pillfall.wasm', 'pillfall.js', 'pillfall.data', 'pillfall.worker.js', 'pillfall.html', 'pillfall-page.js']
    .map((f) => ({ f, file: named[f] || f }))
    .map(({ f, file }) => ({ f, plain: fs.statSync(path.join(web, file)).size, gz: fs.statSync(path.join(web, file + '.gz')).size }));
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'pf-web-bench-'));
  const cloud = await t.startCloud(dir);
  const browser = await puppeteer.launch({ executablePath: process.env.PF_CHROMIUM || '/usr/bin/chromium', headless: true,
    args: ['--no-sandbox', '--disable-dev-shm-usage', '--use-angle=swiftshader', '--enable-unsafe-swiftshader'] });
  try {
    const warm = await t.openGame(browser, cloud.base);  // installs the service worker
    const firstVisitMs = warm.firstFrameMs;
    await warm.close();
    const runs = [];
    for (let i = 0; i < 3; i++) {
      const page = await t.openGame(browser, cloud.base);
      runs.push(page.firstFrameMs);
      if (i < 2) await page.close();
      else {
        await t.toLevel(page);
        const f0 = await t.frames(page), t0 = Date.now();
        await t.sleep(5000);
        const fps = ((await t.frames(page)) - f0) / ((Date.now() - t0) / 1000);
        const mem = await page.evaluate(() => ({ js: performance.memory ? performance.memory.usedJSHeapSize : 0,
          wasm: Module.wasmMemory ? Module.wasmMemory.buffer.byteLength : 0 }));
        console.log(JSON.stringify({
          transferKiB: { total: kib(transferred.reduce((a, x) => a + x.gz, 0)),
            files: Object.fromEntries(transferred.map((x) => [x.f, { gz: kib(x.gz), plain: kib(x.plain) }])) },
          firstFrameMs: { firstVisit: firstVisitMs, laterVisits: runs },
          fpsInLevel: Math.round(fps * 10) / 10,
          memoryMiB: { jsHeap: Math.round(mem.js / 1048576 * 10) / 10, wasm: Math.round(mem.wasm / 1048576 * 10) / 10 },
          lighthouseMobile: process.env.PF_LIGHTHOUSE ? lighthouse(cloud.base + '/') : 'not run',
        }, null, 2));
      }
    }
  } finally {
    await browser.close();
    cloud.child.kill('SIGTERM');
    fs.rmSync(dir, { recursive: true, force: true });
  }
}

main().catch((e) => { console.error('bench-web: ' + e.stack); process.exit(1); });
