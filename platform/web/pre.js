// Runs inside the game's script before main(), on the page's main thread:
// the data folder is mounted on IndexedDB and read back before the game
// starts, so the first scene already sees the saves of the last visit; every
// finished write (engine::RequestStorageSync) copies the folder back.
//
// The page sets Module.pfDataFolder (the folder the game is told to use) and
// Module.pfSettings (written as a settings file at Module.pfSettingsFile),
// and may set Module.pfServiceProbe, a promise that settles once those
// settings are complete.
if (typeof ENVIRONMENT_IS_PTHREAD === 'undefined' || !ENVIRONMENT_IS_PTHREAD) {
  Module['preRun'] = Module['preRun'] || [];
  Module['preRun'].push(function () {
    var dir = Module['pfDataFolder'] || '/pillfall';
    FS.mkdirTree(dir);
    FS.mount(IDBFS, {}, dir);
    addRunDependency('pf-storage');
    // The settings are written once the saves are read and the page knows
    // which server to use (Module.pfServiceProbe, asked while the program
    // downloads, settles when it does).
    var waiting = 2;
    function settled() {
      if (--waiting) return;
      if (Module['pfSettings'] && Module['pfSettingsFile'])
        FS.writeFile(Module['pfSettingsFile'], JSON.stringify(Module['pfSettings']));
      removeRunDependency('pf-storage');
    }
    FS.syncfs(true, function (err) {
      if (err) console.warn('pillfall: the saved games could not be read: ' + err);
      settled();
    });
    Promise.resolve(Module['pfServiceProbe']).then(settled, settled);
  });

  // One copy at a time; writes that land during a copy are taken by one more.
  var pfStorage = { busy: false, again: false, done: 0 };
  Module['pfSyncStorage'] = function () {
    if (pfStorage.busy) {
      pfStorage.again = true;
      return;
    }
    pfStorage.busy = true;
    FS.syncfs(false, function (err) {
      pfStorage.busy = false;
      if (err) console.warn('pillfall: the saved games could not be stored: ' + err);
      pfStorage.done++;
      if (pfStorage.again) {
        pfStorage.again = false;
        Module['pfSyncStorage']();
      }
    });
  };
  // For tests: true when every write so far has been copied.
  Module['pfStorageSettled'] = function () {
    return !pfStorage.busy && !pfStorage.again;
  };
}
