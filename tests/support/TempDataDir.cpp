#include "tests/support/TempDataDir.h"

#include "engine/platform/Paths.h"
#include "engine/platform/Prefs.h"

#include <stdlib.h>

#include <filesystem>
#include <system_error>

namespace tw {

TempDataDir::TempDataDir() {
    std::error_code ec;
    std::string base = std::filesystem::temp_directory_path(ec).string();
    if (base.empty()) base = "/tmp";
    std::string tmpl = base + "/tw-data-XXXXXX";
    if (!::mkdtemp(tmpl.data())) ADD_FAILURE() << "mkdtemp failed under " << base;
    Paths::SetDataDir(tmpl);
    dir = Paths::DataDir();
    Prefs::Reload();
}

TempDataDir::~TempDataDir() {
    Prefs::Reload();
    // Paths keeps pointing at the removed folder: a stray later write fails rather than
    // landing in the real preference folder.
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
}

}  // namespace tw
