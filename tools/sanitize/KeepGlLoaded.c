// Linked into every program of a sanitizer build. The GL driver is loaded and unloaded by SDL
// while a program runs, and what it keeps until the end then shows as leaks of unknown code that
// no suppression can name. Pinned here (never unloaded), LeakSanitizer sees the driver's own
// libraries and lsan.supp keeps their leaks out of the report.
#include <dlfcn.h>
#include <stddef.h>

__attribute__((constructor)) static void KeepGlLoaded(void) {
    static const char* const libs[] = {
        "libEGL.so.1",
        "libEGL_mesa.so.0",
        "libGLESv2.so.2",
        "/usr/lib/x86_64-linux-gnu/dri/swrast_dri.so",
        "/usr/lib/aarch64-linux-gnu/dri/swrast_dri.so",
        "/usr/lib64/dri/swrast_dri.so",
    };
    for (size_t i = 0; i < sizeof libs / sizeof libs[0]; ++i)
        dlopen(libs[i], RTLD_LAZY | RTLD_LOCAL | RTLD_NODELETE);  // missing ones do not matter
}
