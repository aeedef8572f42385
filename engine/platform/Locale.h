#pragma once
// The user's languages as the system (SDL's preferred locales) or the browser
// (navigator.languages, which SDL reads there) gives them, and telling the browser page which
// language the game shows, so that its own texts (loading, rotate) follow it next time.
#include <string>
#include <vector>

namespace tw {

/// Most preferred first, as "en-US", "ru" ...; empty when the platform says nothing.
std::vector<std::string> PreferredLanguages();

/// The browser page's language from now on ("ru", "en"): kept for the page's next load and
/// set on the document. Nothing outside the browser build.
void PageLanguage(const char* code);

}  // namespace tw
