#include "engine/platform/Locale.h"

#include <SDL.h>

#ifdef __EMSCRIPTEN__
#include <emscripten.h>
#endif

namespace tw {

std::vector<std::string> PreferredLanguages() {
    std::vector<std::string> out;
    SDL_Locale* locales = SDL_GetPreferredLocales();
    if (!locales) return out;
    for (const SDL_Locale* l = locales; l->language; ++l) {
        std::string code = l->language;
        if (l->country) code += std::string("-") + l->country;
        out.push_back(code);
    }
    SDL_free(locales);
    return out;
}

#ifdef __EMSCRIPTEN__
void PageLanguage(const char* code) {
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
