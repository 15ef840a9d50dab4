#include "platform/engine/StorageSync.h"

#ifdef __EMSCRIPTEN__
#include <emscripten.h>
#endif

namespace engine {

void RequestStorageSync() {
#ifdef __EMSCRIPTEN__
    // The page's script owns the copy (it mounted the folder); the file system is the main thread's.
    MAIN_THREAD_ASYNC_EM_ASM({
        if (Module.pfSyncStorage) Module.pfSyncStorage();
    });
#endif
}

}  // namespace engine
