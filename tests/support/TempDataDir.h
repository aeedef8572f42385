#pragma once
// A fresh, empty data folder for one test: Paths and Prefs point at it while it lives.
#include <gtest/gtest.h>

#include <string>

namespace tw {

class TempDataDir {
public:
    TempDataDir();
    ~TempDataDir();
    TempDataDir(const TempDataDir&) = delete;
    TempDataDir& operator=(const TempDataDir&) = delete;

    /// The folder, with a trailing slash.
    const std::string& Dir() const { return dir; }
    std::string File(const std::string& name) const { return dir + name; }

private:
    std::string dir;
};

/// Test fixture owning a TempDataDir.
class DataDirTest : public ::testing::Test {
protected:
    TempDataDir data;
};

}  // namespace tw
