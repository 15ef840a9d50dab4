// The browser build in headless Chromium, against pillfall-cloud serving the
// page and its API on loopback. Each case drives the page as a player would
// (keys held for a few frames, clicks and taps at the widget's place) and
// reads the game's state back through the page's test hooks
// (pf_state_json, pf_ui_rect, pf_frames_drawn, pf_frames_painted).
//
// Prints one line per case and a closing "N passed, N failed" line; the exit
// code is non-zero on any failure. Screenshots go to $PF_WEB_OUT (default:
// the build folder's test-out/).
'use strict';
const { spawn } = require('child_process');
const fs = require('fs');
const os = require('os');
const path = require('path');
const puppeteer = require('puppeteer-core');

const web = process.env.PF_WEB;
const cloudBinary = process.env.PF_CLOUD;
const issuerBinary = process.env.PF_ISSUER;
const chromium = process.env.PF_CHROMIUM || '/usr/bin/chromium';
const outDir = process.env.PF_WEB_OUT || path.join(web, '..', 'test-out');  // beside the served folder
const only = process.argv[2] || '';
const kCanvasW = 540, kCanvasH = 960;

let lastPage = null;  // whose console a failure shows

function sleep(ms) { return new Promise((r) => setTimeout(r, ms)); }

// The service on a free loopback port, with a store of its own; resolves to its base address.
// `scores` is its board: open (clients write their best score) or verified (the
// service replays each level's proof, with the verifier beside it).
// `site` is the folder it serves (the staged build unless a case brings its own).
// `extra`: more of its flags.
function startCloud(dir, scores = 'open', listen = '127.0.0.1:0', site = web, extra = []) {
  return new Promise((resolve, reject) => {
    const child = spawn(cloudBinary, ['serve', '--scores', scores, '--listen', listen, '--store', 'sqlite:' + path.join(dir, 'cloud.sqlite'),
      '--outbox', path.join(dir, 'outbox'), '--web', site, '--argon2-ops', '1', '--argon2-mem-kib', '8192', ...extra],
    { stdio: ['ignore', 'pipe', 'pipe'] });
    let seen = '';
    const timer = setTimeout(() => reject(new Error('pillfall-cloud did not start: ' + seen)), 15000);
    child.stdout.on('data', (d) => {
      seen += d;
      const m = /listening on ([0-9.]+):(\d+)/.exec(seen);
      if (m) { clearTimeout(timer); resolve({ child, base: `http://${m[1]}:${m[2]}` }); }
    });
    child.stderr.on('data', (d) => { seen += d; });
    child.on('exit', (code) => { clearTimeout(timer); reject(new Error('pillfall-cloud exited ' + code + ': ' + seen)); });
  });
}

// Our test OpenID Connect issuer on loopback (tests/cloud/support); resolves to its address.
function startIssuer() {
  return new Promise((resolve, reject) => {
    if (!issuerBinary) { reject(new Error('PF_ISSUER is not set (make build makes pf_test_issuer)')); return; }
    const child = spawn(issuerBinary, ['pillfall-test'], { stdio: ['ignore', 'pipe', 'pipe'] });
    let seen = '';
    const timer = setTimeout(() => reject(new Error('the test issuer did not start: ' + seen)), 15000);
    child.stdout.on('data', (d) => {
      seen += d;
      const m = /^(http:\/\/127\.0\.0\.1:\d+)\n/.exec(seen);
      if (m) { clearTimeout(timer); resolve({ child, url: m[1] }); }
    });
    child.stderr.on('data', (d) => { seen += d; });
    child.on('exit', (code) => { clearTimeout(timer); reject(new Error('the test issuer exited ' + code + ': ' + seen)); });
  });
}

async function state(page) {
  const text = await page.evaluate(() => Module.ccall('pf_state_json', 'string', [], []));
  return text ? JSON.parse(text) : null;
}

async function frames(page) { return page.evaluate(() => Module.ccall('pf_frames_drawn', 'number', [], [])); }

async function waitFor(page, what, test, timeoutMs = 20000) {
  const until = Date.now() + timeoutMs;
  let last;
  while (Date.now() < until) {
    last = await state(page).catch(() => null);
    if (last && test(last)) return last;
    await sleep(50);
  }
  throw new Error('timed out waiting for ' + what + '; last state: ' + JSON.stringify(last).slice(0, 400));
}

// Page position (CSS pixels) of a widget's centre: the 540 x 960 layout letterboxed into the canvas.
async function widgetPoint(page, name) {
  return page.evaluate((n, cw, ch) => {
    const r = JSON.parse(Module.ccall('pf_ui_rect', 'string', ['string'], [n]));
    if (!r) return null;
    const box = Module.canvas.getBoundingClientRect();
    const scale = Math.min(box.width / cw, box.height / ch);
    const ox = box.left + (box.width - cw * scale) / 2, oy = box.top + (box.height - ch * scale) / 2;
    return { x: ox + (r.x + r.width / 2) * scale, y: oy + (r.y + r.height / 2) * scale };
  }, name, kCanvasW, kCanvasH);
}

async function click(page, name) {
  const p = await widgetPoint(page, name);
  if (!p) throw new Error('no widget ' + name + ' on screen');
  await page.mouse.move(p.x, p.y);
  await page.mouse.down();
  await waitFrames(page, 3);
  await page.mouse.up();
  await waitFrames(page, 3);
}

async function waitFrames(page, n) {
  const start = await frames(page);
  while ((await frames(page)) < start + n) await sleep(8);
}

// A key held for `n` frames: a press shorter than a frame would be lost.
async function holdKey(page, key, n = 3) {
  await page.keyboard.down(key);
  await waitFrames(page, n);
  await page.keyboard.up(key);
  await waitFrames(page, 2);
}

// A short press, for a player that checks what it did.
async function tapKey(page, key) {
  await page.keyboard.down(key);
  await waitFrames(page, 2);
  await page.keyboard.up(key);
  await waitFrames(page, 1);
}

// How many distinct colours a screenshot has (sampled), decoded by the page itself.
async function colourCount(page, png) {
  // Decoded from a Blob, not a data: address, which the page's content policy refuses.
  return page.evaluate(async (b64) => {
    const bytes = Uint8Array.from(atob(b64), (ch) => ch.charCodeAt(0));
    const img = await createImageBitmap(new Blob([bytes], { type: 'image/png' }));
    const c = document.createElement('canvas');
    c.width = img.width; c.height = img.height;
    const g = c.getContext('2d');
    g.drawImage(img, 0, 0);
    const d = g.getImageData(0, 0, c.width, c.height).data;
    const seen = new Set();
    for (let i = 0; i < d.length; i += 4 * 97) seen.add((d[i] << 16) | (d[i + 1] << 8) | d[i + 2]);
    return seen.size;
  }, Buffer.from(png).toString('base64'));
}

// A phone held upright: its screen in CSS pixels at three device pixels each, touch only.
// An address that maps to loopback but is no secure origin, as a phone on the network sees the server.
const kInsecureHost = 'pillfall-lan.test';

const kPhone = { width: 390, height: 844, deviceScaleFactor: 3, isMobile: true, hasTouch: true, isLandscape: false };

async function openGame(browser, base, opts = {}) {
  const page = await browser.newPage();  // a browser or one of its contexts
  await page.setViewport(opts.viewport ||
    { width: 405, height: 720, deviceScaleFactor: 2, isMobile: !!opts.touch, hasTouch: !!opts.touch });
  const logs = [];
  page.on('console', (m) => logs.push(m.text()));
  page.on('pageerror', (e) => logs.push('page error: ' + e.message));
  page.logs = logs;
  page.served = [];  // what the page fetched, with the headers it was answered with
  page.on('response', (r) => page.served.push({ url: r.url(), status: r.status(), headers: r.headers() }));
  lastPage = page;
  const t0 = Date.now();
  await page.goto(base + (opts.at || '/'), { waitUntil: 'load' });
  await page.waitForFunction(() => typeof Module !== 'undefined' && Module.calledRun && Module.ccall &&
    Module.ccall('pf_frames_drawn', 'number', [], []) > 0, { timeout: 30000 });
  page.firstFrameMs = Date.now() - t0;
  return page;
}

// Play, then Start on the stage settings (after the first visit's how-to-play screen).
async function toLevel(page) {
  let s = await waitFor(page, 'the start screen', (st) => st.scene === 'StartScene' && st.shown.includes('StartUI'));
  if (s.shown.includes('HowToPlayUI')) {
    await click(page, 'CloseHowToPlayUI');
    await waitFor(page, 'the how-to-play screen closed', (st) => !st.shown.includes('HowToPlayUI'));
  }
  await click(page, 'OpenStageSettingsUI');
  await waitFor(page, 'the stage settings', (st) => st.shown.includes('StageSettingsUI'));
  await click(page, 'GetSettingsAndLoadLevel');
  // The pill takes keys once the level has opened: wait for it to fall its first row.
  const first = await waitFor(page, 'a pill in a level', (st) => st.scene === 'GameLevel' && st.pill, 30000);
  return waitFor(page, 'the pill falling', (st) => st.pill && st.pill[0][1] < first.pill[0][1], 30000);
}

// A new account through the account screen; back on the start screen, signed in.
async function register(page) {
  let s = await waitFor(page, 'the start screen', (st) => st.scene === 'StartScene' && st.shown.includes('StartUI'));
  if (s.shown.includes('HowToPlayUI')) await click(page, 'CloseHowToPlayUI');
  const name = 'web' + Date.now().toString(36);
  const account = { name, email: name + '@example.com', password: 'correct horse 42' };
  await click(page, 'OpenRegisterEmailUIScreen_2');
  await waitFor(page, 'the account screen', (st) => st.shown.includes('RegisterEmailUI'));
  await click(page, 'OpenRegisterDialog');
  await typeInto(page, 'usernameRegisterField', account.name);
  await typeInto(page, 'emailRegisterField', account.email);
  await typeInto(page, 'passwordRegisterField', account.password);
  await typeInto(page, 'passwordRegisterVerifyField', account.password);
  await click(page, 'RegisterButton');
  await waitFor(page, 'signed in after registering', (st) => st.texts.usernameField === name, 30000);
  await welcomed(page);
  return account;
}

async function typeInto(page, field, text) {
  await click(page, field);
  await page.keyboard.type(text, { delay: 20 });
  await waitFrames(page, 2);
}

// The welcome message after a sign-in leads back to the settings, and they to the start screen.
async function welcomed(page) {
  await waitFor(page, 'the welcome message', (st) => st.shown.includes('SuccessUI'));
  await click(page, 'ReturnFromRegisterEmailToSettings');
  await waitFor(page, 'the settings', (st) => st.shown.includes('SettingstUI'));
  await click(page, 'CloseSettingsUI');
  await waitFor(page, 'the start screen', (st) => st.shown.length === 1 && st.shown[0] === 'StartUI');
}

// A player of the test's own, steering from the state the page reports: for
// each pill it picks the resting place that best lines up colours (clears with
// viruses first), turns and moves the pill there at the top and holds it down.
// Once the score is above `untilScore` it stops steering and lets the pills
// pile up in the middle, so the level soon ends (lost, with that score).
const kColours = { r: 'r', b: 'b', y: 'y', R: 'r', B: 'b', Y: 'y' };

function boardOf(st) {
  const h = st.grid.length, w = st.grid[0].length;
  const cell = [];  // cell[x][y], y up: null when empty, else { colour, virus }
  for (let x = 0; x < w; x++) {
    cell.push([]);
    for (let y = 0; y < h; y++) {
      const ch = st.grid[h - 1 - y][x];
      cell[x].push(kColours[ch] ? { colour: kColours[ch], virus: ch === ch.toLowerCase() } : ch === '.' ? null : { colour: '?' });
    }
  }
  return { w, h, cell };
}

// The pill's halves in the state's order, by colour: read while both show (a
// standing pill at the top has a half in the row above the field).
function pillColours(st) {
  const h = st.grid.length;
  const at = ([x, y]) => (y < h ? kColours[st.grid[h - 1 - y][x]] : undefined);
  const c = st.pill.map(at);
  return c[0] && c[1] ? c : null;
}

// Where the pill stands, its colours left (or lower) one first.
function pillOf(st, halves) {
  const [a, b] = st.pill;
  const flat = a[1] === b[1];
  const first = flat ? (a[0] < b[0] ? 0 : 1) : (a[1] < b[1] ? 0 : 1);
  return { flat, x: Math.min(a[0], b[0]), colours: [halves[first], halves[1 - first]] };
}

function runLength(board, x, y, dx, dy, colour) {
  let n = 1, viruses = 0;
  for (const sign of [1, -1]) {
    for (let i = 1; ; i++) {
      const cx = x + sign * dx * i, cy = y + sign * dy * i;
      if (cx < 0 || cy < 0 || cx >= board.w || cy >= board.h) break;
      const c = board.cell[cx][cy];
      if (!c || c.colour !== colour) break;
      n++;
      if (c.virus) viruses++;
    }
  }
  return { n, viruses };
}

function bestPlace(board, colours) {
  let best = null;
  const landing = (x) => { let y = board.h - 1; while (y > 0 && !board.cell[x][y - 1]) y--; return y; };
  for (const flat of [true, false]) {
    for (const order of [[0, 1], [1, 0]]) {
      for (let x = 0; x + (flat ? 1 : 0) < board.w; x++) {
        const y = flat ? Math.max(landing(x), landing(x + 1)) : landing(x);
        const cells = flat ? [[x, y], [x + 1, y]] : [[x, y], [x, y + 1]];
        if (cells.some(([cx, cy]) => cy >= board.h - 2)) continue;  // too near the top
        cells.forEach(([cx, cy], i) => { board.cell[cx][cy] = { colour: colours[order[i]] }; });
        let score = -3 * y;
        cells.forEach(([cx, cy], i) => {
          for (const [dx, dy] of [[1, 0], [0, 1]]) {
            const run = runLength(board, cx, cy, dx, dy, colours[order[i]]);
            score += run.n >= 4 ? 100 + 1000 * run.viruses : 10 * (run.n - 1) + 6 * run.viruses;
          }
          const below = cy > 0 && board.cell[cx][cy - 1];
          if (below && below.virus && below.colour !== colours[order[i]]) score -= 15;  // covers a virus
        });
        cells.forEach(([cx, cy]) => { board.cell[cx][cy] = null; });
        if (!best || score > best.score) best = { score, flat, x, colours: order.map((i) => colours[i]) };
      }
    }
  }
  return best;
}

// `onScored` runs once, when the score first goes above `untilScore`.
async function playLevel(page, untilScore, timeoutMs, onScored = null) {
  const until = Date.now() + timeoutMs;
  const over = (st) => st.complete || st.failed;
  let st = await state(page);
  while (!over(st)) {
    if (Date.now() > until) throw new Error('the level did not end in time; last state: ' + JSON.stringify(st).slice(0, 400));
    if (onScored && st.score > untilScore) {
      await onScored();
      onScored = null;
    }
    if (!st.pill) { await sleep(20); st = await state(page); continue; }
    const halves = pillColours(st);
    if (!halves) { await sleep(20); st = await state(page); continue; }
    const board = boardOf(st);
    for (const [x, y] of st.pill) board.cell[x][y] = null;  // the pill is no part of what it lands on
    const target = st.score <= untilScore ? bestPlace(board, pillOf(st, halves).colours) : null;
    // Turns, then moves, each checked against what the page reports.
    for (let tries = 0; target && tries < 12; tries++) {
      const now = pillOf(st, halves);
      // Two frames down, one up: a press the game missed is seen in the next state and made again.
      if (now.flat !== target.flat || now.colours[0] !== target.colours[0] || now.colours[1] !== target.colours[1]) await tapKey(page, ' ');
      else if (now.x > target.x) await tapKey(page, 'ArrowLeft');
      else if (now.x < target.x) await tapKey(page, 'ArrowRight');
      else break;
      st = await state(page);
      if (over(st) || !st.pill) break;
    }
    // Down until this pill rests: the next one shows at the top.
    let low = st.pill ? Math.max(st.pill[0][1], st.pill[1][1]) : 0;
    await page.keyboard.down('ArrowDown');
    for (;;) {
      await sleep(15);
      st = await state(page);
      if (over(st) || !st.pill) break;
      const top = Math.max(st.pill[0][1], st.pill[1][1]);
      if (top > low) break;
      low = top;
    }
    await page.keyboard.up('ArrowDown');
    await waitFrames(page, 2);
    st = await state(page);
  }
  return st;
}

// A verified server of its own for a case (the default board: a score gets
// there only as the replayed end of a level the server handed out the seed
// for), and a page of a new browser profile on it. The case may stop the
// server and start it again at the same address with the same store.
async function withVerifiedServer(browser, run) {
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'pf-web-verified-'));
  let cloud = await startCloud(dir, 'verified');
  const address = cloud.base.replace(/^http:\/\//, '');
  const handle = { base: cloud.base };
  handle.stop = () => new Promise((resolve) => {
    if (cloud.child.exitCode !== null) { resolve(); return; }
    cloud.child.once('exit', () => resolve());
    cloud.child.kill('SIGTERM');
  });
  const restart = async () => { cloud = await startCloud(dir, 'verified', address); };
  const context = await browser.createBrowserContext();
  try {
    await run(handle, await openGame(context, cloud.base), restart);
  } finally {
    await context.close();
    await handle.stop();
    fs.rmSync(dir, { recursive: true, force: true });
  }
}

// Level 0 at the high speed from the stage settings: a short level.
async function toFastLevel(page) {
  await click(page, 'OpenStageSettingsUI');
  await waitFor(page, 'the stage settings', (st) => st.shown.includes('StageSettingsUI'));
  await click(page, '_highSpeedToggle');
  await click(page, 'GetSettingsAndLoadLevel');
  await waitFor(page, 'a pill in a level', (st) => st.scene === 'GameLevel' && st.pill, 30000);
  const { st: first, now: t0 } = await stamped(page);
  if (first.level !== 0 || first.speed !== 3) throw new Error(`expected level 0 at speed 3, got ${first.level} at ${first.speed}`);
  return { first, t0 };
}

// The state and the page's clock (ms) read together, between two frames.
// The state and the moment it is of: the loop's last frame, not the moment
// this reads it (on a busy machine the reading can come well after the frame).
async function stamped(page) {
  const [text, now] = await page.evaluate(() => [Module.ccall('pf_state_json', 'string', [], []),
                                                 Module.ccall('pf_last_frame_ms', 'number', [], [])]);
  return { st: JSON.parse(text), now };
}

async function waitForBoard(base, account, score) {
  const until = Date.now() + 30000;
  for (;;) {
    const seen = await boardRow(base, account);
    if (seen.row && seen.row.HighScore === score) return;
    if (Date.now() > until) throw new Error(`the board never showed ${score}: ${JSON.stringify(seen.board).slice(0, 400)}`);
    await sleep(250);
  }
}

// Plays until a level ends with a score; one lost with none (the test's
// player is no master) is restarted, which is a new run on a new seed.
// Returns the level's first and last states and when it started.
async function playForScore(page, first, t0, onScored = null) {
  for (let attempt = 1; ; attempt++) {
    const end = await playLevel(page, 0, 60000, onScored);
    if (end.score > 0) return { first, t0, end };
    if (attempt === 3) throw new Error('three levels ended with no score: ' + JSON.stringify(end).slice(0, 400));
    await click(page, 'RestartButton');
    await waitFor(page, 'the level again', (st) => st.scene === 'GameLevel' && st.pill && !st.failed && st.frame > end.frame, 30000);
    ({ st: first, now: t0 } = await stamped(page));
  }
}

// The service's board, as any signed-in player reads it: the account's row.
async function boardRow(base, account) {
  const post = (url, body, token) => fetch(base + url, { method: 'POST', body: JSON.stringify(body),
    headers: Object.assign({ 'Content-Type': 'application/json' }, token ? { Authorization: 'Bearer ' + token } : {}) });
  const signedIn = await (await post('/v1/accounts:signInWithPassword', { email: account.email, password: account.password })).json();
  const answer = await fetch(base + '/v1/scoreboard?orderBy=' + encodeURIComponent('"HighScore"') + '&top=10&uid=' + signedIn.localId,
    { headers: { Authorization: 'Bearer ' + signedIn.idToken } });
  const board = await answer.json();
  const row = (board.top || []).find((r) => r.key === signedIn.localId);
  return { row: row ? row.value : null, board };
}

// Back on the start screen (the page again, still signed in), the board's own
// row offers Watch: the verified game plays back in the page until Escape
// leaves it for the board.
async function watchOwnRow(page) {
  await Promise.all([page.waitForNavigation({ waitUntil: 'load' }), page.evaluate(() => location.reload())]);
  await page.waitForFunction(() => typeof Module !== 'undefined' && Module.calledRun && Module.ccall &&
    Module.ccall('pf_frames_drawn', 'number', [], []) > 0, { timeout: 30000 });
  const s = await waitFor(page, 'the start screen', (st) => st.scene === 'StartScene' && st.shown.includes('StartUI'));
  if (s.shown.includes('HowToPlayUI')) await click(page, 'CloseHowToPlayUI');
  const watchFrame = () => page.evaluate(() => Module.ccall('pf_watch_frame', 'number', [], []));
  const until = Date.now() + 20000;
  while ((await widgetPoint(page, 'ScoreboardScreen')) === null) {
    if (Date.now() > until) throw new Error('no scoreboard button after the reload');
    await sleep(100);
  }
  await click(page, 'ScoreboardScreen');
  await waitFor(page, 'the scoreboard', (st) => st.shown.includes('ScoreboardUI'));
  while ((await widgetPoint(page, 'WatchButton')) === null) {
    if (Date.now() > until) throw new Error('the verified board\'s row offers no Watch');
    await sleep(100);
  }
  await click(page, 'WatchButton');
  for (;;) {
    if ((await watchFrame()) > 120) break;
    if (Date.now() > until + 20000) throw new Error('the game did not play back: frame ' + (await watchFrame()));
    await sleep(100);
  }
  await page.screenshot({ path: path.join(outDir, 'replay.png') });
  await tapKey(page, 'Escape');
  const back = Date.now() + 10000;
  while ((await watchFrame()) !== -1) {
    if (Date.now() > back) throw new Error('Escape did not leave the replay');
    await sleep(50);
  }
  await waitFor(page, 'the scoreboard again', (st) => st.shown.includes('ScoreboardUI'));
  console.log('  watched its own verified game, back on the board');
}

const leftmost = (pill) => Math.min(pill[0][0], pill[1][0]);
const shape = (pill) => JSON.stringify([pill[1][0] - pill[0][0], pill[1][1] - pill[0][1]]);

const cases = {
  async 'social sign-in leaves for the provider and comes back signed in'(browser) {
    const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'pf-web-social-'));
    const issuer = await startIssuer();
    let cloud = null, context = null;
    try {
      cloud = await startCloud(dir, 'open', '127.0.0.1:0', web, ['--oidc-provider', `example=${issuer.url},pillfall-test`]);
      context = await browser.createBrowserContext();
      const page = await openGame(context, cloud.base);
      let s = await waitFor(page, 'the start screen', (st) => st.scene === 'StartScene' && st.shown.includes('StartUI'));
      if (s.shown.includes('HowToPlayUI')) {
        await click(page, 'CloseHowToPlayUI');
        await waitFor(page, 'the how-to-play screen closed', (st) => !st.shown.includes('HowToPlayUI'));
      }
      await click(page, 'OpenRegisterEmailUIScreen_2');
      await waitFor(page, 'the account screen', (st) => st.shown.includes('RegisterEmailUI'));
      await click(page, 'SocialSignIn');
      await waitFrames(page, 5);
      // The page leaves for the issuer, which signs its test user in at once
      // and sends the page back with a code.
      // The press is made by hand: the page is gone before the frames a click waits for.
      const p = await widgetPoint(page, 'ContinueButton');
      if (!p) throw new Error('no Continue on the social sign-in screen');
      await page.mouse.move(p.x, p.y);
      await page.mouse.down();
      await waitFrames(page, 3);
      const away = page.waitForNavigation({ waitUntil: 'load', timeout: 30000 });
      await page.mouse.up();
      await away;
      await page.waitForFunction(() => typeof Module !== 'undefined' && Module.calledRun && Module.ccall &&
        Module.ccall('pf_frames_drawn', 'number', [], []) > 0, { timeout: 30000 });
      s = await waitFor(page, 'the social welcome', (st) => st.shown.includes('SocialSuccessUI'), 30000);
      // The code went to the service and off the address bar; what the
      // return had to match is gone from the tab; the first visit's how-to-play stays done.
      const left = await page.evaluate(() => ({ search: location.search, pending: sessionStorage.getItem('pillfall-signin') }));
      if (left.search !== '' || left.pending !== null) throw new Error('left behind: ' + JSON.stringify(left));
      if (s.shown.includes('HowToPlayUI')) throw new Error('the game started as a first visit again');
      await waitFor(page, 'the provider\'s name in the profile', (st) => st.texts.usernameField === 'Test Player', 30000);
      await page.screenshot({ path: path.join(outDir, 'social-provider-signed-in.png') });
    } finally {
      if (context) await context.close();
      if (cloud) cloud.child.kill('SIGTERM');
      issuer.child.kill('SIGTERM');
      fs.rmSync(dir, { recursive: true, force: true });
    }
  },

  async 'the start screen draws'(browser, base) {
    const page = await openGame(browser, base);
    await waitFor(page, 'the start screen', (s) => s.scene === 'StartScene');
    await waitFrames(page, 30);
    const png = await page.screenshot({ path: path.join(outDir, 'start-screen.png') });
    const colours = await colourCount(page, png);
    if (colours < 8) throw new Error('the screenshot is nearly one colour (' + colours + ' colours)');
    // The program's files come under their content-hashed names, kept for a
    // year; the page that names them is asked for again on every load.
    for (const kind of ['js', 'wasm', 'data']) {
      const hit = page.served.find((r) => new RegExp('/pillfall\\.[0-9a-f]{16}\\.' + kind + '$').test(r.url));
      if (!hit) throw new Error(`no ${kind} file fetched under a hashed name: ${page.served.map((r) => r.url).join(' ')}`);
      if (hit.status !== 200 || !/max-age=31536000/.test(hit.headers['cache-control'] || '') ||
          !/immutable/.test(hit.headers['cache-control'] || ''))
        throw new Error(`${hit.url}: ${hit.status}, Cache-Control "${hit.headers['cache-control']}"`);
    }
    // The page runs the program from its address (the compressed file the
    // server sent), not from a copy in memory, which a browser counts whole.
    const scripts = await page.evaluate(() => Array.from(document.scripts).map((s) => s.src).filter(Boolean));
    if (!scripts.some((s) => /\/pillfall\.[0-9a-f]{16}\.js$/.test(s)) || scripts.some((s) => s.startsWith('blob:')))
      throw new Error('the program must run from its own address: ' + scripts.join(' '));
    const doc = page.served.find((r) => r.url === base + '/');
    if (!doc || doc.headers['cache-control'] !== 'no-cache')
      throw new Error('the page must be revalidated: Cache-Control "' + (doc && doc.headers['cache-control']) + '"');
    console.log(`  first frame after ${page.firstFrameMs} ms, ${colours} colours sampled`);
    await page.close();
  },

  async 'the sound starts with the first touch, not in the load'(browser, base) {
    // A browser keeps a page silent until it is touched; its audio context is
    // long to make, so the load leaves it for the first press. A browser of
    // its own, with the usual rule for sound (the shared one plays at once).
    const own = await puppeteer.launch({ executablePath: chromium, headless: true,
      args: ['--no-sandbox', '--disable-dev-shm-usage', '--use-angle=swiftshader', '--enable-unsafe-swiftshader'] });
    try {
      const page = await openGame(own, base);
      await waitFrames(page, 30);
      const audio = () => page.evaluate(() => !!(Module.SDL2 && Module.SDL2.audioContext));
      if (await audio()) throw new Error('the audio context was made before the page was touched');
      await page.mouse.click(4, 700);  // the page's lower corner, where the start screen has nothing to press
      await waitFrames(page, 5);
      if (!(await audio())) throw new Error('no audio context after the first touch');
    } finally {
      await own.close();
    }
  },

  async 'the idle start screen draws only the frames that change'(browser, base) {
    // A context of its own: the shared one counts launches, and the fifth brings the rating prompt.
    const context = await browser.createBrowserContext();
    const page = await openGame(context, base);
    const s = await waitFor(page, 'the start screen', (st) => st.scene === 'StartScene' && st.shown.includes('StartUI'));
    if (s.shown.includes('HowToPlayUI')) {
      await click(page, 'CloseHowToPlayUI');
      await waitFor(page, 'the how-to-play screen closed', (st) => !st.shown.includes('HowToPlayUI'));
    }
    await waitFrames(page, 30);
    const painted = () => page.evaluate(() => Module.ccall('pf_frames_painted', 'number', [], []));
    const run0 = await frames(page), painted0 = await painted();
    await waitFrames(page, 120);
    const run = (await frames(page)) - run0, drawn = (await painted()) - painted0;
    // The title's pieces step a few times a second; every other frame is the one on the canvas.
    if (!(drawn > 0 && drawn < run / 2)) throw new Error(`${drawn} of ${run} idle frames drawn`);
    // Frames not drawn leave the canvas showing the last one that was.
    const png = await page.screenshot({ path: path.join(outDir, 'start-screen-idle.png') });
    const colours = await colourCount(page, png);
    if (colours < 8) throw new Error('the idle canvas is nearly one colour (' + colours + ' colours)');
    console.log(`  ${drawn} of ${run} idle frames drawn`);
    await context.close();
  },

  async 'Play starts a level and held keys move and turn the pill'(browser, base) {
    const page = await openGame(browser, base);
    const before = await toLevel(page);
    await holdKey(page, 'ArrowLeft');
    const moved = await state(page);
    if (!moved.pill || !(leftmost(moved.pill) < leftmost(before.pill)))
      throw new Error(`left did not move the pill: ${JSON.stringify(before.pill)} -> ${JSON.stringify(moved.pill)}`);
    await holdKey(page, ' ');
    const turned = await state(page);
    if (!turned.pill || shape(turned.pill) === shape(moved.pill))
      throw new Error(`space did not turn the pill: ${JSON.stringify(moved.pill)} -> ${JSON.stringify(turned.pill)}`);
    await page.screenshot({ path: path.join(outDir, 'level.png') });
    await page.close();
  },

  async 'a tap on the touch pad moves the pill'(browser, base) {
    const page = await openGame(browser, base, { touch: true });
    const before = await toLevel(page);
    const p = await widgetPoint(page, 'PadRight');
    if (!p) throw new Error('no touch pad button on screen');
    await page.touchscreen.touchStart(p.x, p.y);
    await waitFrames(page, 3);
    await page.touchscreen.touchEnd();
    await waitFrames(page, 3);
    const after = await state(page);
    if (!after.pill || !(leftmost(after.pill) > leftmost(before.pill)))
      throw new Error(`the tap did not move the pill: ${JSON.stringify(before.pill)} -> ${JSON.stringify(after.pill)}`);
    await page.close();
  },

  async 'on a phone held upright the canvas fills the screen and the touch pad plays'(browser, base) {
    const page = await openGame(browser, base, { viewport: kPhone });
    const before = await toLevel(page);
    const fit = await page.evaluate(() => {
      const box = Module.canvas.getBoundingClientRect();
      return { left: box.left, top: box.top, width: box.width, height: box.height, innerWidth, innerHeight,
        bufferW: Module.canvas.width, bufferH: Module.canvas.height, dpr: devicePixelRatio };
    });
    const near = (a, b) => Math.abs(a - b) <= 1;
    if (!(near(fit.left, 0) && near(fit.top, 0) && near(fit.width, kPhone.width) && near(fit.height, kPhone.height)))
      throw new Error('the canvas does not fill the screen: ' + JSON.stringify(fit));
    // Drawn at the screen's own resolution, not scaled up from a CSS-pixel buffer.
    if (fit.dpr !== 3 || !near(fit.bufferW, kPhone.width * 3) || !near(fit.bufferH, kPhone.height * 3))
      throw new Error('the drawing buffer is not at the device pixel ratio: ' + JSON.stringify(fit));
    // Every pad button where a thumb can reach it.
    for (const name of ['PadLeft', 'PadRight', 'PadDown', 'PadRotate']) {
      const p = await widgetPoint(page, name);
      if (!p || p.x < 0 || p.x > kPhone.width || p.y < 0 || p.y > kPhone.height)
        throw new Error(`${name} is not on the screen: ${JSON.stringify(p)}`);
    }
    const tap = async (name) => {
      const p = await widgetPoint(page, name);
      await page.touchscreen.touchStart(p.x, p.y);
      await waitFrames(page, 3);
      await page.touchscreen.touchEnd();
      await waitFrames(page, 3);
      return state(page);
    };
    const moved = await tap('PadLeft');
    if (!moved.pill || !(leftmost(moved.pill) < leftmost(before.pill)))
      throw new Error(`a tap on PadLeft did not move the pill: ${JSON.stringify(before.pill)} -> ${JSON.stringify(moved.pill)}`);
    const turned = await tap('PadRotate');
    if (!turned.pill || shape(turned.pill) === shape(moved.pill))
      throw new Error(`a tap on PadRotate did not turn the pill: ${JSON.stringify(moved.pill)} -> ${JSON.stringify(turned.pill)}`);
    await page.screenshot({ path: path.join(outDir, 'phone-level.png') });
    await page.close();
  },

  async 'the saves survive a reload'(browser, base) {
    // A new browser profile: the first visit, as a player's.
    const context = await browser.createBrowserContext();
    const page = await openGame(context, base);
    const first = await waitFor(page, 'the first visit', (s) => s.scene === 'StartScene' && s.shown.includes('StartUI'));
    if (!first.shown.includes('HowToPlayUI')) throw new Error('a first visit should show how to play');
    await page.waitForFunction(() => Module.pfStorageSettled(), { timeout: 10000 });
    const launches = () => page.evaluate(() => JSON.parse(Module.FS.readFile('/pillfall/Preferences.json', { encoding: 'utf8' })).LaunchCount);
    const before = await launches();
    // As a player reloads (the driver's own reload passes the service worker by).
    await Promise.all([page.waitForNavigation({ waitUntil: 'load' }), page.evaluate(() => location.reload())]);
    await page.waitForFunction(() => typeof Module !== 'undefined' && Module.calledRun && Module.ccall &&
      Module.ccall('pf_frames_drawn', 'number', [], []) > 0, { timeout: 30000 });
    const again = await waitFor(page, 'the second visit', (s) => s.scene === 'StartScene' && s.shown.includes('StartUI'));
    if (again.shown.includes('HowToPlayUI')) throw new Error('the first-run mark was lost: how to play shows again');
    const after = await launches();
    if (after !== before + 1) throw new Error(`the preferences were not kept: launch count ${before} -> ${after}`);
    console.log(`  launch count ${before} -> ${after}, first-run mark kept`);
    await context.close();
  },

  async 'register, sign in and see the scoreboard'(browser, base) {
    const context = await browser.createBrowserContext();
    const page = await openGame(context, base);
    const { name, email, password } = await register(page);

    await click(page, 'SignOutButton');
    // Signed out, the start screen offers the sign-in button again.
    const until = Date.now() + 15000;
    while ((await widgetPoint(page, 'OpenRegisterEmailUIScreen_2')) === null) {
      if (Date.now() > until) throw new Error('sign-out did not bring back the sign-in button');
      await sleep(50);
    }
    await click(page, 'OpenRegisterEmailUIScreen_2');
    await waitFor(page, 'the account screen', (st) => st.shown.includes('RegisterEmailUI'));
    await typeInto(page, 'emailLoginField', email);
    await typeInto(page, 'passwordLoginField', password);
    await click(page, 'LoginButton');
    await waitFor(page, 'signed in again', (st) => st.texts.usernameField === name, 30000);
    await welcomed(page);
    await click(page, 'ScoreboardScreen');
    await waitFor(page, 'the scoreboard', (st) => st.shown.includes('ScoreboardUI'));
    const rowsUntil = Date.now() + 15000;
    let rows = 'null';
    while (Date.now() < rowsUntil && rows === 'null') {
      rows = await page.evaluate(() => Module.ccall('pf_ui_rect', 'string', ['string'], ['HighScoreText']));
      await sleep(100);
    }
    await page.screenshot({ path: path.join(outDir, 'scoreboard.png') });
    if (rows === 'null') throw new Error('the scoreboard shows no row');
    await context.close();
  },

  async 'a level played in the page reaches the verified board'(browser) {
    await withVerifiedServer(browser, async (cloud, page) => {
      const account = await register(page);
      const level = await toFastLevel(page);
      // Played as it comes, in real time: the server refuses a proof that arrives sooner than its frames take.
      const { first, t0, end } = await playForScore(page, level.first, level.t0);
      // Whole 1/60 s steps at the clock's pace: never more of them than real
      // time has had room for (within the two frames either reading may fall between).
      const last = await stamped(page);
      const stepped = (last.st.frame - first.frame) / 60, took = (last.now - t0) / 1000;
      if (stepped > took + 2 / 60) throw new Error(`the level ran ahead of the clock: ${stepped.toFixed(3)} s of frames in ${took.toFixed(3)} s`);
      const unverified = await page.evaluate(() => Module.ccall('pf_ui_rect', 'string', ['string'], ['UnverifiedScore']));
      if (unverified !== 'null') throw new Error('a level played on the server\'s seed says its score is unverified');
      await waitForBoard(cloud.base, account, end.score);
      console.log(`  level ${end.complete ? 'complete' : 'lost'} with ${end.score}: ${stepped.toFixed(2)} s of frames in ${took.toFixed(2)} s; verified on the board`);
      await watchOwnRow(page);
    });
  },

  async 'a proof the server was away for is kept in the browser and sent on the next visit'(browser) {
    await withVerifiedServer(browser, async (cloud, page, restart) => {
      const account = await register(page);
      const level = await toFastLevel(page);
      // The server goes away before the level ends: its proof cannot be sent.
      const { end } = await playForScore(page, level.first, level.t0, () => cloud.stop());
      const unsent = () => page.evaluate(() => Module.FS.readdir('/pillfall').filter((n) => n.startsWith('UnsentProofs_')));
      const kept = await unsent();
      if (kept.length !== 1) throw new Error('no unsent proofs file in the data folder: ' + JSON.stringify(kept));
      await page.waitForFunction(() => Module.pfStorageSettled(), { timeout: 10000 });
      // Back the next day: the page's memory is gone, IndexedDB is what is left.
      await restart();
      await Promise.all([page.waitForNavigation({ waitUntil: 'load' }), page.evaluate(() => location.reload())]);
      await page.waitForFunction(() => typeof Module !== 'undefined' && Module.calledRun && Module.ccall &&
        Module.ccall('pf_frames_drawn', 'number', [], []) > 0, { timeout: 30000 });
      await waitForBoard(cloud.base, account, end.score);
      const until = Date.now() + 10000;
      while ((await unsent()).length) {
        if (Date.now() > until) throw new Error('the unsent proofs file stayed after its proof was taken');
        await sleep(100);
      }
      console.log(`  kept ${kept[0]}, sent on reload; ${end.score} verified on the board`);
    });
  },

  async 'one visit keeps the game for offline play at both of its addresses'(browser) {
    const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'pf-web-offline-'));
    const own = await startCloud(dir);
    const context = await browser.createBrowserContext();
    try {
      const page = await openGame(context, own.base);
      await page.evaluate(() => navigator.serviceWorker.ready.then(() => undefined));
      await page.waitForFunction(() => navigator.serviceWorker.controller !== null, { timeout: 10000 });
      const exited = new Promise((r) => own.child.once('exit', r));
      own.child.kill('SIGTERM');
      await exited;
      await page.reload({ waitUntil: 'load' });
      await page.waitForFunction(() => typeof Module !== 'undefined' && Module.calledRun &&
        Module.ccall('pf_frames_drawn', 'number', [], []) > 0, { timeout: 30000 });
      for (const at of ['/', '/pillfall.html']) {
        const tab = await openGame(context, own.base, { at });
        await waitFor(tab, 'the start screen offline at ' + at, (st) => st.scene === 'StartScene');
        await tab.close();
      }
    } finally {
      await context.close();
      own.child.kill('SIGTERM');
      fs.rmSync(dir, { recursive: true, force: true });
    }
  },

  async 'a pre-cache that fails is reported on the page'(browser) {
    // The icon is the one file the page itself never waits for: without it
    // the game starts, and only the worker's pre-cache fails.
    const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'pf-web-precache-'));
    const site = path.join(dir, 'site');
    fs.cpSync(web, site, { recursive: true });
    fs.rmSync(path.join(site, 'icon.svg'));
    fs.rmSync(path.join(site, 'icon.svg.gz'), { force: true });
    const own = await startCloud(dir, 'open', '127.0.0.1:0', site);
    const context = await browser.createBrowserContext();
    try {
      const page = await openGame(context, own.base);
      const until = Date.now() + 10000;
      while (!page.logs.some((l) => /offline play unavailable/.test(l)) && Date.now() < until) await sleep(50);
      if (!page.logs.some((l) => /offline play unavailable/.test(l))) throw new Error('the failed pre-cache was not reported');
      await page.waitForFunction(() => /could not be kept for offline play/.test(document.getElementById('status').textContent),
        { timeout: 5000 });
    } finally {
      await context.close();
      own.child.kill('SIGTERM');
      fs.rmSync(dir, { recursive: true, force: true });
    }
  },

  async 'the server answers only the game\'s files, with validators and the page\'s policy'(browser, base) {
    // The served folder holds the game's files and nothing of the build tree.
    const allowed = /^(pillfall\.html|pillfall-page\.js|sw\.js|manifest\.webmanifest|icon\.svg|pillfall(\.worker)?\.[0-9a-f]{16}\.(js|wasm|data))(\.gz)?$/;
    const stray = fs.readdirSync(web).filter((f) => !allowed.test(f));
    if (stray.length) throw new Error('the served folder holds more than the game: ' + stray.join(' '));
    for (const target of ['/CMakeCache.txt', '/compile_commands.json', '/CMakeFiles/pillfall.dir/app/pillfall/main.cpp.o',
      '/pillfall.html.gz', '/test-out/start-screen.png']) {
      const r = await fetch(base + target);
      if (r.status !== 404) throw new Error(`${target}: ${r.status}, not 404`);
    }
    const first = await fetch(base + '/');
    const tag = first.headers.get('etag');
    if (!/^"[0-9a-f]{32}"$/.test(tag || '')) throw new Error('the page has no strong ETag: ' + tag);
    const again = await fetch(base + '/', { headers: { 'If-None-Match': tag } });
    if (again.status !== 304 || (await again.text()) !== '') throw new Error('a revalidation got ' + again.status);
    const csp = first.headers.get('content-security-policy') || '';
    if (!/script-src 'self' blob: 'wasm-unsafe-eval'/.test(csp) || /unsafe-eval'(?!.*wasm)/.test(csp.replace(/'wasm-unsafe-eval'/, '')))
      throw new Error('the page\'s policy: ' + csp);
    for (const h of ['referrer-policy', 'permissions-policy', 'x-content-type-options'])
      if (!first.headers.get(h)) throw new Error('the page has no ' + h);
    // Installed, the game opens at the address people are given.
    const manifest = await (await fetch(base + '/manifest.webmanifest')).json();
    const start = new URL(manifest.start_url, base + '/manifest.webmanifest').href;
    if (start !== base + '/' || !manifest.id) throw new Error(`manifest id ${manifest.id}, start_url ${start}`);
  },

  async 'on a phone the Full screen control is legible and big enough to hit, and the page can zoom'(browser, base) {
    const page = await openGame(browser, base, { viewport: kPhone });
    try {
      const control = await page.evaluate(() => {
        const b = document.getElementById('fullscreen').getBoundingClientRect();
        return { w: b.width, h: b.height, font: parseFloat(getComputedStyle(document.getElementById('fullscreen')).fontSize) };
      });
      if (control.w < 44 || control.h < 44 || control.font < 12)
        throw new Error(`the Full screen control is ${control.w} x ${control.h} px, its text ${control.font} px`);
      const meta = await page.evaluate(() => ({
        viewport: document.querySelector('meta[name=viewport]').content,
        description: (document.querySelector('meta[name=description]') || {}).content || '',
      }));
      if (/user-scalable\s*=\s*no|maximum-scale\s*=\s*1(\D|$)/.test(meta.viewport)) throw new Error('the page forbids zoom: ' + meta.viewport);
      if (meta.description.length < 20) throw new Error('the page has no description');
      await page.screenshot({ path: path.join(outDir, 'phone-fullscreen-control.png') });
    } finally {
      await page.close();
    }
  },

  async 'off a secure origin the page says it needs https or localhost'(browser, base) {
    const page = await browser.newPage();
    try {
      await page.goto(base.replace('127.0.0.1', kInsecureHost) + '/', { waitUntil: 'load' });
      await sleep(500);
      const said = await page.evaluate(() => document.getElementById('status').textContent);
      if (!/https/.test(said) || !/localhost/.test(said)) throw new Error('the page says "' + said + '"');
      const started = await page.evaluate(() => typeof Module !== 'undefined');
      if (started) throw new Error('the game was started where it cannot run');
    } finally {
      await page.close();
    }
  },

  async 'from a static host the game plays offline and says so'(browser) {
    // A plain file server: no API, no isolation headers (the service worker adds them).
    const http = require('http');
    const server = http.createServer((req, res) => {
      const name = decodeURIComponent(new URL(req.url, 'http://x').pathname).replace(/^\/+/, '') || 'pillfall.html';
      const file = path.join(web, path.normalize(name));
      if (!file.startsWith(web) || !fs.existsSync(file) || !fs.statSync(file).isFile()) { res.writeHead(404); res.end(); return; }
      const types = { '.html': 'text/html', '.js': 'text/javascript', '.wasm': 'application/wasm' };
      res.writeHead(200, { 'Content-Type': types[path.extname(file)] || 'application/octet-stream' });
      fs.createReadStream(file).pipe(res);
    });
    await new Promise((r) => server.listen(0, '127.0.0.1', r));
    const context = await browser.createBrowserContext();
    try {
      const page = await openGame(context, 'http://127.0.0.1:' + server.address().port);
      await waitFor(page, 'the start screen', (st) => st.scene === 'StartScene' && st.shown.includes('StartUI'));
      const note = await page.evaluate(() => document.getElementById('status').textContent);
      if (!/offline/i.test(note)) throw new Error('the page does not say it is offline: "' + note + '"');
      // A level played here is on a seed of the game's own: its end says the score stays unverified.
      await toLevel(page);
      await playLevel(page, -1, 40000);
      const unverified = await page.evaluate(() => Module.ccall('pf_ui_rect', 'string', ['string'], ['UnverifiedScore']));
      if (unverified === 'null') throw new Error('the level end of an offline level does not say its score is unverified');
      await page.screenshot({ path: path.join(outDir, 'offline-level-end.png') });
    } finally {
      await context.close();
      server.close();
    }
  },
};

async function main() {
  fs.mkdirSync(outDir, { recursive: true });
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'pf-web-test-'));
  const cloud = await startCloud(dir);
  const browser = await puppeteer.launch({
    executablePath: chromium,
    headless: true,
    args: ['--no-sandbox', '--disable-dev-shm-usage', '--use-angle=swiftshader', '--enable-unsafe-swiftshader',
      '--autoplay-policy=no-user-gesture-required', `--host-resolver-rules=MAP ${kInsecureHost} 127.0.0.1`],
  });
  let passed = 0, failed = 0;
  try {
    for (const [name, run] of Object.entries(cases)) {
      if (only && !name.includes(only)) continue;
      const t0 = Date.now();
      try {
        await run(browser, cloud.base);
        passed++;
        console.log(`ok   ${name} (${Date.now() - t0} ms)`);
      } catch (e) {
        failed++;
        console.log(`FAIL ${name}: ${e.message}`);
        if (lastPage) for (const line of lastPage.logs.slice(-8)) console.log('     page: ' + line);
      }
    }
  } finally {
    await browser.close();
    cloud.child.kill('SIGTERM');
    fs.rmSync(dir, { recursive: true, force: true });
  }
  console.log(`${passed} passed, ${failed} failed`);
  process.exit(failed ? 1 : 0);
}

if (require.main === module) main().catch((e) => { console.error('test-web: ' + e.stack); process.exit(1); });

// For the browser benchmarks (bench/web), which drive the page the same way.
module.exports = { startCloud, openGame, toLevel, state, frames, waitFor, waitFrames, sleep };
