/*
 * Copies SDL's locale list into language tags and, in the browser build, passes the game's
 * language to the page; browser builds running without a page skip both.
 */
#include "engine/platform/Locale.h"

#include <SDL.h>

#ifdef __EMSCRIPTEN__
#include <emscripten.h>

// The build's headless runs under node have no page and no navigator (which SDL reads).
EM_JS(int, tw_in_page, (),
      { return typeof navigator != "undefined" && typeof document != "undefined" ? 1 : 0; });
#endif

namespace tw {

std::vector<std::string> PreferredLanguages() {
    std::vector<std::string> out;
#ifdef __EMSCRIPTEN__
    if (!tw_in_page()) return out;
#endif
    SDL_Locale* locales = SDL_GetPreferredLocales();
    if (!locales) return out;
    // The array has no count: an entry with a null language ends it.
    for (const SDL_Locale* l = locales; l->language; ++l) {
        std::string code = l->language;
        // Country may be null: "en" with "US" gives "en-US", "ru" alone stays "ru".
        if (l->country) code += std::string("-") + l->country;
        out.push_back(code);
    }
    // One free releases the array and its strings, already copied into out.
    SDL_free(locales);
    return out;
}

#ifdef __EMSCRIPTEN__
void PageLanguage(const char* code) {
    // Without a page, the script's use of document would throw.
    if (!tw_in_page()) return;
    // clang-format off
    EM_ASM({
        var code = UTF8ToString($0);
        document.documentElement.lang = code;
        try { localStorage.setItem("tumblewick-lang", code); } catch (e) {}
        if (window.twPage && window.twPage.setLanguage) window.twPage.setLanguage(code);
    }, code);
    // clang-format on
}
#else
void PageLanguage(const char*) {}
#endif

}  // namespace tw
