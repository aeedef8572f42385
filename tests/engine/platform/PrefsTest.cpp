#include "engine/platform/Prefs.h"

#include "engine/platform/File.h"
#include "engine/platform/Paths.h"
#include "tests/support/TempDataDir.h"

#include <fcntl.h>
#include <linux/fs.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <climits>
#include <filesystem>
#include <fstream>
#include <random>

namespace tw {
namespace {

namespace fs = std::filesystem;
using Load = Prefs::LoadResult;

class PrefsTest : public DataDirTest {
protected:
    // The store's file in the current data folder.
    static std::string PrefsPath() { return Paths::InData(Prefs::FileName); }

    std::string Contents(const std::string& path) const {
        std::string text;
        EXPECT_TRUE(ReadFile(path, text)) << path;
        return text;
    }

    static void WriteRaw(const std::string& text) {
        std::ofstream(PrefsPath(), std::ios::binary) << text;
    }

    std::string GoodFile() const {
        return Prefs::Serialize({{"tw_sound", 0}, {"tw_best_3", 1234}, {"tw_m_flip1", 1}});
    }
};

TEST_F(PrefsTest, ValuesSurviveReloadFromFile) {
    EXPECT_EQ(Prefs::LastLoad(), Load::Missing);
    EXPECT_FALSE(Prefs::HasKey("a"));
    EXPECT_EQ(Prefs::GetInt("a", 42), 42);
    Prefs::SetInt("a", 7);
    Prefs::SetInt("min", INT32_MIN);
    Prefs::SetInt("max", INT32_MAX);
    Prefs::SetInt("gone", 1);
    Prefs::DeleteKey("gone");
    ASSERT_TRUE(Prefs::Flush());

    Prefs::SetInt("unflushed", 5);
    Prefs::Reload();
    EXPECT_EQ(Prefs::LastLoad(), Load::Good);
    EXPECT_EQ(Prefs::GetInt("a", 42), 7);
    EXPECT_EQ(Prefs::GetInt("min"), INT32_MIN);
    EXPECT_EQ(Prefs::GetInt("max"), INT32_MAX);
    EXPECT_FALSE(Prefs::HasKey("gone"));
    EXPECT_FALSE(Prefs::HasKey("unflushed"));  // only Flush writes

    // A deletion is persisted too.
    Prefs::DeleteKey("a");
    ASSERT_TRUE(Prefs::Flush());
    Prefs::Reload();
    EXPECT_FALSE(Prefs::HasKey("a"));
    EXPECT_EQ(Prefs::GetInt("max"), INT32_MAX);
}

TEST_F(PrefsTest, FollowsTheDataFolderOnReload) {
    Prefs::SetInt("here", 1);
    ASSERT_TRUE(Prefs::Flush());
    TempDataDir other;  // points Paths at a new folder and reloads
    EXPECT_EQ(Prefs::FilePath(), other.File(Prefs::FileName));
    EXPECT_FALSE(Prefs::HasKey("here"));
}

TEST_F(PrefsTest, OddKeysRoundTripWithoutBreakingLines) {
    const std::vector<std::string> keys = {
        "a=b",  "=",        "==x==",     "line\nbreak", "cr\r",      "%41",
        "%",    "%zz",      "",          " padded ",    "tab\there", std::string("nul\0inside", 10),
        "ключ", "\x7f\xff", "tw_m_flip1"};
    for (size_t i = 0; i < keys.size(); ++i) Prefs::SetInt(keys[i], static_cast<int>(i) - 3);
    ASSERT_TRUE(Prefs::Flush());

    // One line per key, plus the header and the end line.
    std::string text = Contents(PrefsPath());
    EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), static_cast<long>(keys.size() + 2));

    Prefs::Reload();
    ASSERT_EQ(Prefs::LastLoad(), Load::Good);
    for (size_t i = 0; i < keys.size(); ++i)
        EXPECT_EQ(Prefs::GetInt(keys[i], 99), static_cast<int>(i) - 3) << i;
    EXPECT_FALSE(Prefs::HasKey("a"));
    EXPECT_FALSE(Prefs::HasKey("A"));  // "%41" is not "A"

    // Every byte value survives encoding; decoding rejects what encoding never writes.
    std::string all;
    for (int b = 0; b < 256; ++b) all += static_cast<char>(b);
    std::string back;
    ASSERT_TRUE(Prefs::DecodeKey(Prefs::EncodeKey(all), back));
    EXPECT_EQ(back, all);
    for (const char* bad : {"a=b", "%4", "%G0", "%41", "%0a", "a b", "a\nb"})
        EXPECT_FALSE(Prefs::DecodeKey(bad, back)) << bad;
}

TEST_F(PrefsTest, EveryTruncationAndByteFlipIsDetected) {
    const std::string good = GoodFile();
    std::map<std::string, int32_t> out;
    ASSERT_TRUE(Prefs::Parse(good, out));
    EXPECT_EQ(out.size(), 3u);
    for (size_t n = 0; n < good.size(); ++n)
        EXPECT_FALSE(Prefs::Parse(good.substr(0, n), out)) << "cut at " << n;
    for (size_t i = 0; i < good.size(); ++i) {
        std::string bad = good;
        bad[i] ^= 0x01;
        EXPECT_FALSE(Prefs::Parse(bad, out)) << "flip at " << i;
    }
    EXPECT_FALSE(Prefs::Parse(good + "x=1\n", out));
    EXPECT_EQ(out.size(), 3u);  // failures leave the output alone
}

TEST_F(PrefsTest, DamagedFileReadsDefaultsIsKeptAsideAndReplacedOnFlush) {
    const std::string good = GoodFile();
    std::string wrongSum = good;
    wrongSum.replace(wrongSum.find("1234"), 4, "9234");
    std::string newer = good;
    newer.replace(0, 18, "tumblewick-prefs 2");
    const std::pair<const char*, std::string> cases[] = {
        {"garbage", "\x89PNG\r\n\x1a\n not a store at all"},
        {"truncated", good.substr(0, good.size() / 2)},
        {"wrong checksum", wrongSum},
        {"empty", ""},
        {"unknown version", newer},
        {"header only", "tumblewick-prefs 1\n"},
    };
    for (const auto& [name, text] : cases) {
        SCOPED_TRACE(name);
        TempDataDir dir;
        WriteRaw(text);

        EXPECT_EQ(Prefs::GetInt("tw_best_3", -1), -1);
        EXPECT_EQ(Prefs::LastLoad(), Load::Damaged);
        const std::string aside = Prefs::KeptAside();
        ASSERT_FALSE(aside.empty());
        EXPECT_EQ(fs::path(aside).parent_path(), fs::path(PrefsPath()).parent_path());
        EXPECT_TRUE(fs::path(aside).filename().string().starts_with("prefs.txt.damaged-"));
        EXPECT_EQ(Contents(aside), text);

        // Even with nothing changed, the next flush puts a good file in place.
        ASSERT_TRUE(Prefs::Flush());
        Prefs::Reload();
        EXPECT_EQ(Prefs::LastLoad(), Load::Good);
        Prefs::SetInt("after", 3);
        ASSERT_TRUE(Prefs::Flush());
        Prefs::Reload();
        EXPECT_EQ(Prefs::GetInt("after"), 3);
        EXPECT_EQ(Contents(aside), text);
    }
}

TEST_F(PrefsTest, RepeatedDamageKeepsEveryCopy) {
    WriteRaw("first");
    EXPECT_EQ(Prefs::LastLoad(), Load::Damaged);
    const std::string first = Prefs::KeptAside();
    WriteRaw("second");
    Prefs::Reload();
    EXPECT_EQ(Prefs::LastLoad(), Load::Damaged);
    const std::string second = Prefs::KeptAside();
    EXPECT_NE(first, second);
    EXPECT_EQ(Contents(first), "first");
    EXPECT_EQ(Contents(second), "second");
}

TEST_F(PrefsTest, UnreadableFileIsKeptAsideAndTheGameGoesOn) {
    // A folder where the file should be cannot be read, even by root.
    fs::create_directory(PrefsPath());
    std::ofstream(PrefsPath() + "/note") << "mine";

    EXPECT_EQ(Prefs::GetInt("tw_sound", 1), 1);
    EXPECT_EQ(Prefs::LastLoad(), Load::Damaged);
    ASSERT_FALSE(Prefs::KeptAside().empty());
    EXPECT_EQ(Contents(Prefs::KeptAside() + "/note"), "mine");

    Prefs::SetInt("tw_sound", 0);
    ASSERT_TRUE(Prefs::Flush());
    Prefs::Reload();
    EXPECT_EQ(Prefs::LastLoad(), Load::Good);
    EXPECT_EQ(Prefs::GetInt("tw_sound", 1), 0);
}

// Makes a folder refuse new names while it lives: read-only mode, and for root (whom modes do
// not stop) the immutable attribute.
class FrozenFolder {
public:
    explicit FrozenFolder(std::string dir) : dir(std::move(dir)) {
        ::chmod(this->dir.c_str(), 0555);
        if (!Works()) immutable = SetImmutable(true);
    }
    ~FrozenFolder() {
        if (immutable) SetImmutable(false);
        ::chmod(dir.c_str(), 0755);
    }
    bool Works() const {
        std::string probe = dir + "probe";
        int fd = ::open(probe.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0600);
        if (fd < 0) return true;
        ::close(fd);
        ::unlink(probe.c_str());
        return false;
    }

private:
    bool SetImmutable(bool on) {
        int fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY);
        if (fd < 0) return false;
        int flags = 0;
        bool ok = ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
        flags = on ? flags | FS_IMMUTABLE_FL : flags & ~FS_IMMUTABLE_FL;
        ok = ok && ::ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
        ::close(fd);
        return ok;
    }

    std::string dir;
    bool immutable = false;
};

TEST_F(PrefsTest, DamagedFileThatCannotBeMovedIsNeverOverwritten) {
    WriteRaw("damaged");
    {
        FrozenFolder frozen(data.Dir());
        if (!frozen.Works()) GTEST_SKIP() << "cannot make a folder read-only here";
        EXPECT_EQ(Prefs::GetInt("k", 4), 4);
        EXPECT_EQ(Prefs::LastLoad(), Load::Damaged);
        EXPECT_TRUE(Prefs::KeptAside().empty());
        Prefs::SetInt("k", 5);
        EXPECT_FALSE(Prefs::Flush());
        EXPECT_EQ(Contents(PrefsPath()), "damaged");
    }
    // Writable again: the damaged file goes aside first, then the store is written.
    EXPECT_TRUE(Prefs::Flush());
    ASSERT_FALSE(Prefs::KeptAside().empty());
    EXPECT_EQ(Contents(Prefs::KeptAside()), "damaged");
    Prefs::Reload();
    EXPECT_EQ(Prefs::LastLoad(), Load::Good);
    EXPECT_EQ(Prefs::GetInt("k"), 5);
}

TEST_F(PrefsTest, FailedFlushKeepsValuesAndRetries) {
    // The data folder cannot exist: its parent is a regular file.
    std::ofstream(data.File("blocker")) << "x";
    Paths::SetDataDir(data.File("blocker/sub"));
    Prefs::Reload();
    Prefs::SetInt("k", 5);
    EXPECT_FALSE(Prefs::Flush());
    EXPECT_EQ(Prefs::GetInt("k"), 5);

    // Once the folder is there, the pending change is written.
    fs::remove(data.File("blocker"));
    fs::create_directories(data.File("blocker/sub"));
    EXPECT_TRUE(Prefs::Flush());
    Prefs::Reload();
    EXPECT_EQ(Prefs::GetInt("k"), 5);
}

// Each generation sets every key to a value derived from it, so a mix of two is visible.
void FillGeneration(int gen, int keys) {
    for (int i = 0; i < keys; ++i) Prefs::SetInt("key_" + std::to_string(i), gen * 31 + i);
    Prefs::SetInt("gen", gen);
}

// Removes the temporary files that killed writers left behind; returns how many there were.
int RemoveTemporaries(const std::string& dir) {
    int n = 0;
    for (const auto& e : fs::directory_iterator(dir))
        if (e.path().filename().string().find(".tmp-") != std::string::npos) {
            fs::remove(e.path());
            ++n;
        }
    return n;
}

bool TemporaryExists(const std::string& dir) {
    for (const auto& e : fs::directory_iterator(dir))
        if (e.path().filename().string().find(".tmp-") != std::string::npos) return true;
    return false;
}

TEST_F(PrefsTest, WriterKilledMidWriteLeavesOldOrNewStore) {
    constexpr int Keys = 20000;  // a few hundred kilobytes per write
    FillGeneration(0, Keys);
    ASSERT_TRUE(Prefs::Flush());

    const unsigned seed = std::random_device{}();
    SCOPED_TRACE("seed " + std::to_string(seed));
    std::mt19937 rng(seed);
    std::uniform_int_distribution<int> delayUs(500, 30000);
    std::uniform_int_distribution<int> shortDelayUs(0, 1500);
    int lastGen = 0, midWrite = 0;
    // Odd rounds wait for a write to be under way before the random delay, so that some kills
    // surely land inside one (a leftover temporary file shows it did). Keep going until a few
    // have, within a bound.
    for (int round = 0; round < 40 && (round < 10 || midWrite < 3); ++round) {
        pid_t pid = ::fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            ::prctl(PR_SET_PDEATHSIG, SIGKILL);
            for (int gen = lastGen + 1; gen < lastGen + 100000; ++gen) {
                FillGeneration(gen, Keys);
                Prefs::Flush();
            }
            ::_exit(0);
        }
        if (round % 2 == 1) {
            for (int i = 0; i < 5000 && !TemporaryExists(data.Dir()); ++i) ::usleep(20);
            ::usleep(static_cast<useconds_t>(shortDelayUs(rng)));
        } else {
            ::usleep(static_cast<useconds_t>(delayUs(rng)));
        }
        ::kill(pid, SIGKILL);
        int status = 0;
        ASSERT_EQ(::waitpid(pid, &status, 0), pid);
        ASSERT_TRUE(WIFSIGNALED(status));
        midWrite += RemoveTemporaries(data.Dir());

        Prefs::Reload();
        ASSERT_EQ(Prefs::LastLoad(), Load::Good) << "round " << round;
        int gen = Prefs::GetInt("gen", -1);
        ASSERT_GE(gen, lastGen) << "round " << round;
        for (int i = 0; i < Keys; ++i)
            ASSERT_EQ(Prefs::GetInt("key_" + std::to_string(i), -1), gen * 31 + i) << i;
        lastGen = gen;
    }
}

}  // namespace
}  // namespace tw
