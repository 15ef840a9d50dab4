// The page around the game: where the game keeps its saves, which server it
// talks to (the one that served the page, when there is one), the status line,
// full screen, and the installable app's service worker.
(function () {
  'use strict';
  var status = document.getElementById('status');
  var canvas = document.getElementById('canvas');
  var served = location.protocol === 'http:' || location.protocol === 'https:';

  // The build's content-hashed names of the program's files, written into the
  // page by the build as data, not script, so the page runs no inline script
  // (none in a plain copy: then the plain names).
  var files = {};
  try { files = JSON.parse(document.getElementById('pf-files').textContent) || {}; } catch (e) {}
  function named(file) { return files[file] || file; }

  function say(text) { status.textContent = text; status.style.display = text ? '' : 'none'; }
  canvas.addEventListener('contextmenu', function (e) { e.preventDefault(); });

  // Browsers give shared memory, and so the game's threads, only to pages of
  // a secure origin: https, or localhost on the machine itself. A plain-http
  // address on the network cannot run the game, and the page says so in
  // place of the loader.
  if (served && !window.isSecureContext) {
    say('Pillfall needs a secure address: open it over https, or at localhost on this machine.');
    return;
  }

  // The worker keeps the game for offline play; when it cannot (a file it could
  // not fetch, no room), the player hears so instead of finding out offline.
  function offlineRefused(reason) {
    console.warn('offline play unavailable: ' + reason);
    refused = 'The game could not be kept for offline play: ' + reason;
    if (running) note(refused);
  }
  if (served && 'serviceWorker' in navigator) {
    navigator.serviceWorker.addEventListener('message', function (event) {
      if (event.data && event.data.type === 'pf-precache-failed') offlineRefused(event.data.reason);
    });
  }

  // Threads need a cross-origin isolated page. Our server sends the headers; a
  // static host does not, and then the service worker adds them after one
  // reload (also after a hard reload, which passes the worker by).
  if (!self.crossOriginIsolated) {
    if (served && 'serviceWorker' in navigator && !sessionStorage.getItem('pf-isolation-reload')) {
      sessionStorage.setItem('pf-isolation-reload', '1');
      say('Preparing the game…');
      // The game's script must not start here: it would fail for want of shared memory.
      window.Module = { noInitialRun: true, preRun: [function () { addRunDependency('pf-never'); }] };
      navigator.serviceWorker.register('sw.js').then(function () {
        return navigator.serviceWorker.ready;
      }).then(function () { location.reload(); }, function (e) { say('The game cannot start here: ' + e); });
      if (navigator.serviceWorker.controller) setTimeout(function () { location.reload(); }, 0);
      return;
    }
    say('This browser cannot run the game here (no cross-origin isolation).');
  }
  sessionStorage.removeItem('pf-isolation-reload');
  if (served && 'serviceWorker' in navigator) {
    navigator.serviceWorker.register('sw.js').catch(function (e) { offlineRefused(e && e.message || String(e)); });
  }

  var running = false;
  var refused = '';  // why the worker could not keep the game, once the game runs
  function note(text) { say(text); setTimeout(function () { if (status.textContent === text) say(''); }, 6000); }
  var offlineNote = 'Offline: no game server here, so no accounts or scoreboard.';
  var settings = { cloudEndpoint: 'off' };

  window.Module = {
    canvas: canvas,
    pfDataFolder: '/pillfall',
    pfSettingsFile: '/web-settings.json',
    pfSettings: settings,
    locateFile: function (file, prefix) { return prefix + named(file); },
    arguments: ['--data-dir', '/pillfall', '--settings', '/web-settings.json'],
    print: function (text) { console.log(text); },
    printErr: function (text) { console.warn(text); },
    // Loading progress until the game runs; the game then speaks for itself.
    setStatus: function (text) { if (!running) say(text.replace(/\(\d+\/\d+\)/, '').trim()); },
    onRuntimeInitialized: function () {
      running = true;
      say(settings.cloudEndpoint === 'off' ? offlineNote : '');
      if (settings.cloudEndpoint === 'off') setTimeout(function () { say(''); }, 6000);
      if (refused) note(refused);
      canvas.focus();
    },
    onAbort: function (what) { say('The game stopped: ' + what); }
  };


  // The server that sent the page is the game's cloud when it answers as one; a
  // static host (or a file) leaves the game offline, and the page says so.
  // The script is fetched once and handed to the game's threads as it is, so
  // that each of them does not fetch it again. The page itself runs it from
  // its address (out of the cache by then): the browser then knows it as
  // the compressed file it was sent as.
  function start() {
    var program = named('pillfall.js');
    fetch(program).then(function (r) {
      if (!r.ok) throw new Error(program + ': ' + r.status);
      return r.blob();
    }).then(function (blob) {
      window.Module.mainScriptUrlOrBlob = URL.createObjectURL(new Blob([blob], { type: 'text/javascript' }));
      var script = document.createElement('script');
      script.src = program;
      script.onerror = function () { say('The game could not be loaded: ' + program); };
      document.body.appendChild(script);
    }).catch(function (e) { say('The game could not be loaded: ' + e.message); });
  }
  // Asked while the program downloads; the game reads its settings once the
  // answer (or the three seconds' wait) is in (platform/web/pre.js).
  if (served && window.fetch) {
    var timer = new AbortController();
    setTimeout(function () { timer.abort(); }, 3000);
    window.Module.pfServiceProbe = fetch('v1/health', { cache: 'no-store', signal: timer.signal }).then(function (r) {
      if (r.ok) settings.cloudEndpoint = location.origin + location.pathname.replace(/[^/]*$/, '').replace(/\/$/, '');
    }).catch(function () {});
  }
  start();

  // Keys go to the game wherever the page was clicked.
  window.addEventListener('pointerdown', function () { canvas.focus(); });
  document.getElementById('fullscreen').addEventListener('click', function () {
    var el = document.documentElement;
    var request = el.requestFullscreen || el.webkitRequestFullscreen;
    if (request) request.call(el).catch(function () {});
    if (screen.orientation && screen.orientation.lock) screen.orientation.lock('portrait').catch(function () {});
    canvas.focus();
  });
})();
