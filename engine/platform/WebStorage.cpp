/*
 * Passes the path to the page's twPersist hook; without that hook, nothing happens.
 */
#ifdef __EMSCRIPTEN__
#include "engine/platform/WebStorage.h"

#include <emscripten.h>

namespace tw {

void WebStorage::Persist(const std::string& path) {
    EM_ASM(
        {
            if (Module.twPersist) Module.twPersist(UTF8ToString($0));
        },
        path.c_str());
}

}  // namespace tw
#endif
