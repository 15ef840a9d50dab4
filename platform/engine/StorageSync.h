#pragma once
// Where the files of the data folder live in memory until they are copied to
// lasting storage (the browser keeps them in IndexedDB), a finished write asks
// for that copy. Elsewhere the file system is the lasting storage, and this
// does nothing.
namespace engine {

// Asks for the data folder to be copied to lasting storage soon, after the
// write that just finished. Cheap and safe from any thread: copies requested
// while one runs are folded into one more.
void RequestStorageSync();

}  // namespace engine
