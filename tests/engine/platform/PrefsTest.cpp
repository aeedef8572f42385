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
#include <sstream>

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

    // Goes past Prefs, so values already in memory do not change; the text counts from the next
    // load on. The temporary stream is closed at the end of the statement.
    static void WriteRaw(const std::string& text) {
        std::ofstream(PrefsPath(), std::ios::binary) << text;
    }

    // The entries come out in key order, tw_best_3, tw_m_flip1, tw_sound, whatever the order here;
    // the truncated case below depends on that.
    std::string GoodFile() const {
        return Prefs::Serialize({{"tw_sound", 0}, {"tw_best_3", 1234}, {"tw_m_flip1", 1}});
    }
};

TEST_F(PrefsTest, ValuesSurviveReloadFromFile) {
    // A fresh folder has no file, which is reported as missing and not as damaged.
    EXPECT_EQ(Prefs::LastLoad(), Load::Missing);
    EXPECT_FALSE(Prefs::HasKey("a"));
    EXPECT_EQ(Prefs::GetInt("a", 42), 42);
    Prefs::SetInt("a", 7);
    Prefs::SetInt("min", INT32_MIN);
    Prefs::SetInt("max", INT32_MAX);
    Prefs::SetInt("gone", 1);
    Prefs::DeleteKey("gone");
    ASSERT_TRUE(Prefs::Flush());

    // Set after the flush, so Reload must throw it away.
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
    // The explicit length 10 keeps the NUL and what follows it; built from the plain literal, the
    // key would end at "nul".
    const std::vector<std::string> keys = {
        "a=b",  "=",        "==x==",     "line\nbreak", "cr\r",      "%41",
        "%",    "%zz",      "",          " padded ",    "tab\there", std::string("nul\0inside", 10),
        "ключ", "\x7f\xff", "tw_m_flip1"};
    // Subtracting 3 gives negative, zero and positive values: the first key gets -3 and the fourth
    // 0.
    for (size_t i = 0; i < keys.size(); ++i) Prefs::SetInt(keys[i], static_cast<int>(i) - 3);
    ASSERT_TRUE(Prefs::Flush());

    // One line per key, plus the header and the end line.
    std::string text = Contents(PrefsPath());
    // A newline written raw inside a key would raise the count above 15 + 2 = 17.
    EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), static_cast<long>(keys.size() + 2));

    Prefs::Reload();
    ASSERT_EQ(Prefs::LastLoad(), Load::Good);
    for (size_t i = 0; i < keys.size(); ++i)
        EXPECT_EQ(Prefs::GetInt(keys[i], 99), static_cast<int>(i) - 3) << i;
    // The key "a=b" must not be split at its own "=".
    EXPECT_FALSE(Prefs::HasKey("a"));
    EXPECT_FALSE(Prefs::HasKey("A"));  // "%41" is not "A"

    // Every byte value survives encoding; decoding rejects what encoding never writes.
    std::string all;
    for (int b = 0; b < 256; ++b) all += static_cast<char>(b);
    std::string back;
    ASSERT_TRUE(Prefs::DecodeKey(Prefs::EncodeKey(all), back));
    EXPECT_EQ(back, all);
    // Refused are raw separators and spaces, an escape cut short or with a non-hex digit, one in
    // lower case, and "%41" for a letter that is written plainly.
    for (const char* bad : {"a=b", "%4", "%G0", "%41", "%0a", "a b", "a\nb"})
        EXPECT_FALSE(Prefs::DecodeKey(bad, back)) << bad;
}

TEST_F(PrefsTest, EveryTruncationAndByteFlipIsDetected) {
    const std::string good = GoodFile();
    std::map<std::string, int32_t> out;
    ASSERT_TRUE(Prefs::Parse(good, out));
    EXPECT_EQ(out.size(), 3u);
    // Goes up to the text that lacks nothing but its last newline.
    for (size_t n = 0; n < good.size(); ++n)
        EXPECT_FALSE(Prefs::Parse(good.substr(0, n), out)) << "cut at " << n;
    for (size_t i = 0; i < good.size(); ++i) {
        std::string bad = good;
        // Flipping the lowest bit often gives another plausible character, '0' becoming '1' for
        // instance, so well-formed lines alone would not reveal it.
        bad[i] ^= 0x01;
        EXPECT_FALSE(Prefs::Parse(bad, out)) << "flip at " << i;
    }
    EXPECT_FALSE(Prefs::Parse(good + "x=1\n", out));
    // Still the three entries of the one successful parse at the top.
    EXPECT_EQ(out.size(), 3u);  // failures leave the output alone
}

TEST_F(PrefsTest, DamagedFileKeepsWhatChecksOutIsKeptAsideAndReplacedOnFlush) {
    const std::string good = GoodFile();
    std::string wrongValue = good;
    // The line stays well formed, so only its own check can show the change, and only this entry
    // is lost.
    wrongValue.replace(wrongValue.find("1234"), 4, "9234");
    std::string newer = good;
    // Replaces the 18 characters of the header's name and version digit; the entry lines keep
    // their valid checks.
    newer.replace(0, 18, "tumblewick-prefs 3");
    // Cut inside the second entry's line: only the first survives.
    const std::string cut = good.substr(0, good.find("tw_m_flip1") + 5);
    using Values = std::map<std::string, int32_t>;
    const Values all = {{"tw_sound", 0}, {"tw_best_3", 1234}, {"tw_m_flip1", 1}};
    // kept lists the entries that must survive. Even where all of them do, as with an unknown
    // version or no end line, the load still counts as damaged.
    const struct {
        const char* name;
        std::string text;
        Values kept;
    } cases[] = {
        {"garbage", "\x89PNG\r\n\x1a\n not a store at all", {}},
        {"truncated", cut, {{"tw_best_3", 1234}}},
        {"a changed value", wrongValue, {{"tw_sound", 0}, {"tw_m_flip1", 1}}},
        {"empty", "", {}},
        {"unknown version", newer, all},
        {"header only", "tumblewick-prefs 1\n", {}},
        {"no end line", good.substr(0, good.find("end ")), all},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A folder of its own for each case, so there is no earlier save to recover from. It has
        // to exist before WriteRaw, which writes into the current data folder.
        TempDataDir dir;
        std::ostringstream log;
        // Redirected before the first read below, since loading the file is what writes the
        // message.
        Prefs::LogStream = &log;
        WriteRaw(c.text);

        for (const auto& [key, value] : all) {
            // The default -1 tells a lost entry from tw_sound, whose stored value is 0.
            auto it = c.kept.find(key);
            EXPECT_EQ(Prefs::GetInt(key, -1), it == c.kept.end() ? -1 : it->second) << key;
        }
        EXPECT_EQ(Prefs::LastLoad(), Load::Damaged);
        EXPECT_EQ(Prefs::Recovered().FromDamaged, static_cast<int>(c.kept.size()));
        EXPECT_EQ(Prefs::Recovered().FromPrevious, 0);
        const std::string aside = Prefs::KeptAside();
        ASSERT_FALSE(aside.empty());
        EXPECT_EQ(fs::path(aside).parent_path(), fs::path(PrefsPath()).parent_path());
        EXPECT_TRUE(fs::path(aside).filename().string().starts_with("prefs.txt.damaged-"));
        EXPECT_EQ(Contents(aside), c.text);
        // Said once, with where the file went and what was saved of it.
        EXPECT_EQ(log.str(), "[Prefs] prefs.txt is damaged; kept aside as " + aside +
                                 "; recovered " + std::to_string(c.kept.size()) +
                                 " entries from it and 0 from the previous save\n");

        // Even with nothing changed, the next flush puts a good file in place.
        ASSERT_TRUE(Prefs::Flush());
        Prefs::Reload();
        EXPECT_EQ(Prefs::LastLoad(), Load::Good);
        Prefs::SetInt("after", 3);
        ASSERT_TRUE(Prefs::Flush());
        Prefs::Reload();
        EXPECT_EQ(Prefs::GetInt("after"), 3);
        EXPECT_EQ(Contents(aside), c.text);
        // The first newline is also the last character, so the log holds exactly one line.
        EXPECT_EQ(log.str().find("\n") + 1, log.str().size()) << "nothing more to say";
        // Set back because log ends with this iteration.
        Prefs::LogStream = &std::cerr;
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
    // Both files were damaged in quick succession, and still the second copy must not take the
    // first one's name.
    EXPECT_NE(first, second);
    EXPECT_EQ(Contents(first), "first");
    EXPECT_EQ(Contents(second), "second");
}

TEST_F(PrefsTest, UnreadableFileIsKeptAsideAndTheGameGoesOn) {
    // A folder where the file should be cannot be read, even by root.
    fs::create_directory(PrefsPath());
    // Shows later that the folder was moved with its contents and not replaced by an empty one.
    std::ofstream(PrefsPath() + "/note") << "mine";

    EXPECT_EQ(Prefs::GetInt("tw_sound", 1), 1);
    EXPECT_EQ(Prefs::LastLoad(), Load::Damaged);
    ASSERT_FALSE(Prefs::KeptAside().empty());
    EXPECT_EQ(Contents(Prefs::KeptAside() + "/note"), "mine");

    Prefs::SetInt("tw_sound", 0);
    // Moving the folder aside has freed the name for a regular file.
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
        // The attribute is tried only if a file can still be created after the mode change.
        if (!Works()) immutable = SetImmutable(true);
    }
    ~FrozenFolder() {
        // Comes before the chmod, which would fail on an immutable folder.
        if (immutable) SetImmutable(false);
        ::chmod(dir.c_str(), 0755);
    }
    bool Works() const {
        // dir has to end in a slash, or the probe would land beside the folder and not in it.
        std::string probe = dir + "probe";
        // Creating a file is the real test, since the mode bits say nothing about what root may
        // do.
        int fd = ::open(probe.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0600);
        if (fd < 0) return true;
        ::close(fd);
        ::unlink(probe.c_str());
        // The probe is already removed, so a folder that could not be frozen is left as it was.
        return false;
    }

private:
    // Reads the flags, changes one bit and writes them back, so the folder's other attributes
    // stay. Gives false where the file system or the process's rights do not allow it.
    bool SetImmutable(bool on) {
        int fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY);
        if (fd < 0) return false;
        int flags = 0;
        bool ok = ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
        flags = on ? flags | FS_IMMUTABLE_FL : flags & ~FS_IMMUTABLE_FL;
        // Skipped if the flags could not be read, because they would then be built from 0 and wipe
        // the others.
        ok = ok && ::ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
        ::close(fd);
        return ok;
    }

    std::string dir;
    // True only if this object set the attribute, so the destructor does not clear one it never
    // set.
    bool immutable = false;
};

TEST_F(PrefsTest, DamagedFileThatCannotBeMovedIsNeverOverwritten) {
    WriteRaw("damaged");
    {
        FrozenFolder frozen(data.Dir());
        // Without a frozen folder the move would succeed and the test would check nothing.
        if (!frozen.Works()) GTEST_SKIP() << "cannot make a folder read-only here";
        EXPECT_EQ(Prefs::GetInt("k", 4), 4);
        EXPECT_EQ(Prefs::LastLoad(), Load::Damaged);
        EXPECT_TRUE(Prefs::KeptAside().empty());
        Prefs::SetInt("k", 5);
        // Only the folder is frozen, not the file in it, so writing in place could still destroy
        // the damaged text; the flush has to fail instead.
        EXPECT_FALSE(Prefs::Flush());
        EXPECT_EQ(Contents(PrefsPath()), "damaged");
    }
    // Writable again: the damaged file goes aside first, then the store is written.
    EXPECT_TRUE(Prefs::Flush());
    ASSERT_FALSE(Prefs::KeptAside().empty());
    EXPECT_EQ(Contents(Prefs::KeptAside()), "damaged");
    Prefs::Reload();
    EXPECT_EQ(Prefs::LastLoad(), Load::Good);
    // The value set before the failed flush was still pending and went out with the successful
    // one.
    EXPECT_EQ(Prefs::GetInt("k"), 5);
}

TEST_F(PrefsTest, FailedFlushKeepsValuesAndRetries) {
    // The data folder cannot exist: its parent is a regular file.
    std::ofstream(data.File("blocker")) << "x";
    // A path below a regular file cannot be created, not even by root.
    Paths::SetDataDir(data.File("blocker/sub"));
    std::ostringstream log;
    Prefs::LogStream = &log;
    // The log is already redirected, so the message of the first use after this lands in it.
    Prefs::Reload();
    Prefs::SetInt("k", 5);
    EXPECT_FALSE(Prefs::Flush());
    Prefs::SetInt("k", 6);
    EXPECT_FALSE(Prefs::Flush());
    EXPECT_EQ(Prefs::GetInt("k"), 6);
    // Said once, at the first use of the store, however often saving fails after it.
    EXPECT_EQ(log.str(), "[Prefs] cannot save progress in " + data.File("blocker/sub/") +
                             ": Not a directory; the game goes on without saving\n");
    Prefs::LogStream = &std::cerr;

    // Once the folder is there, the pending change is written.
    fs::remove(data.File("blocker"));
    fs::create_directories(data.File("blocker/sub"));
    // Nothing was set since the failures, so the flush must still remember that 6 is unsaved.
    EXPECT_TRUE(Prefs::Flush());
    Prefs::Reload();
    EXPECT_EQ(Prefs::GetInt("k"), 6);
}

TEST_F(PrefsTest, ReadOnlyFolderIsSaidOnceAndTheValuesStayInMemory) {
    // Saved while the folder is still writable, so the reload inside the frozen one finds a good
    // file.
    Prefs::SetInt("k", 1);
    ASSERT_TRUE(Prefs::Flush());
    std::ostringstream log;
    Prefs::LogStream = &log;
    {
        FrozenFolder frozen(data.Dir());
        if (!frozen.Works()) GTEST_SKIP() << "cannot make a folder read-only here";
        Prefs::Reload();
        EXPECT_EQ(Prefs::GetInt("k"), 1);
        Prefs::SetInt("k", 2);
        EXPECT_FALSE(Prefs::Flush());
        Prefs::SetInt("k", 3);
        EXPECT_FALSE(Prefs::Flush());
        EXPECT_EQ(Prefs::GetInt("k"), 3);
        const std::string text = log.str();
        // Searching backwards from position 0 makes this a test for the prefix. The reason after
        // the colon is left open, as it can differ with the way the folder was frozen.
        EXPECT_EQ(text.rfind("[Prefs] cannot save progress in " + data.Dir() + ": ", 0), 0u)
            << text;
        // Two failed flushes, one line.
        EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 1) << text;
    }
    EXPECT_TRUE(Prefs::Flush()) << "writable again: the pending value goes out";
    Prefs::Reload();
    EXPECT_EQ(Prefs::GetInt("k"), 3);
    Prefs::LogStream = &std::cerr;
}

TEST_F(PrefsTest, PreviousGenerationFillsInWhatADamagedFileLost) {
    Prefs::SetInt("a", 1);
    Prefs::SetInt("b", 2);
    Prefs::SetInt("c", 3);
    ASSERT_TRUE(Prefs::Flush());
    const std::string first = Contents(PrefsPath());
    Prefs::SetInt("c", 30);
    Prefs::SetInt("d", 4);
    ASSERT_TRUE(Prefs::Flush());
    // Each flush keeps the file it replaces under the suffix, so this is the save without "d" and
    // with c at 3.
    EXPECT_EQ(Contents(PrefsPath() + Prefs::PreviousSuffix), first);
    const std::string second = Contents(PrefsPath());

    // The newest file torn inside "c": "a" and "b" from it, "c" from the generation before,
    // "d" (never saved before) lost.
    std::ostringstream log;
    Prefs::LogStream = &log;
    // Cuts right after "c=", so the value and all that follows are gone, while the lines of "a"
    // and "b" before it are whole.
    WriteRaw(second.substr(0, second.find("c=30") + 2));
    Prefs::Reload();
    EXPECT_EQ(Prefs::LastLoad(), Load::Damaged);
    EXPECT_EQ(Prefs::GetInt("a"), 1);
    EXPECT_EQ(Prefs::GetInt("b"), 2);
    // An older value is better than none: 3 from the previous save, as the 30 is lost.
    EXPECT_EQ(Prefs::GetInt("c"), 3);
    EXPECT_FALSE(Prefs::HasKey("d"));
    EXPECT_EQ(Prefs::Recovered().FromDamaged, 2);
    EXPECT_EQ(Prefs::Recovered().FromPrevious, 1);
    EXPECT_NE(log.str().find("recovered 2 entries from it and 1 from the previous save"),
              std::string::npos)
        << log.str();
    Prefs::LogStream = &std::cerr;

    // The repaired store is written; the good previous generation is not replaced by the
    // damaged one.
    ASSERT_TRUE(Prefs::Flush());
    EXPECT_EQ(Contents(PrefsPath() + Prefs::PreviousSuffix), first);
    Prefs::Reload();
    EXPECT_EQ(Prefs::LastLoad(), Load::Good);
    EXPECT_EQ(Prefs::GetInt("c"), 3);
}

// Two saved generations: {a 1, b 2, c 3} beside as the previous one, {a 1, b 2, c 30, d 4}
// the current.
class PrefsGenerations : public PrefsTest {
protected:
    void SetUp() override {
        Prefs::SetInt("a", 1);
        Prefs::SetInt("b", 2);
        Prefs::SetInt("c", 3);
        ASSERT_TRUE(Prefs::Flush());
        first = Contents(PrefsPath());
        Prefs::SetInt("c", 30);
        Prefs::SetInt("d", 4);
        ASSERT_TRUE(Prefs::Flush());
        second = Contents(PrefsPath());
        ASSERT_EQ(Contents(PreviousPath()), first);
    }
    static std::string PreviousPath() { return PrefsPath() + Prefs::PreviousSuffix; }
    std::string first, second;
};

TEST_F(PrefsGenerations, AMissingStoreStartsFromThePreviousGeneration) {
    // A store deleted, or moved aside by a start that ended before it wrote: the generation
    // before is what is left, whole or itself torn.
    const struct {
        const char* name;
        bool tornPrevious;
        std::map<std::string, int32_t> values;
    } cases[] = {
        {"previous intact", false, {{"a", 1}, {"b", 2}, {"c", 3}}},
        {"previous torn", true, {{"a", 1}, {"b", 2}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove(PrefsPath());
        const std::string prev = c.tornPrevious ? first.substr(0, first.find("c=3")) : first;
        std::ofstream(PreviousPath(), std::ios::binary | std::ios::trunc) << prev;
        std::ostringstream log;
        Prefs::LogStream = &log;
        Prefs::Reload();
        EXPECT_EQ(Prefs::LastLoad(), Load::Restored);
        for (const char* key : {"a", "b", "c", "d"}) {
            auto it = c.values.find(key);
            EXPECT_EQ(Prefs::GetInt(key, -1), it == c.values.end() ? -1 : it->second) << key;
        }
        EXPECT_EQ(log.str(), "[Prefs] prefs.txt is missing; restored " +
                                 std::to_string(c.values.size()) +
                                 " entries from the previous save\n");
        Prefs::LogStream = &std::cerr;
        // On disk at once, before anything saves; the generation before stays as it was.
        EXPECT_EQ(Contents(PrefsPath()), Prefs::Serialize(c.values));
        Prefs::SetInt("e", 5);
        ASSERT_TRUE(Prefs::Flush());
        Prefs::SetInt("e", 6);
        ASSERT_TRUE(Prefs::Flush());
        EXPECT_EQ(Contents(PreviousPath()), prev);
        Prefs::Reload();
        EXPECT_EQ(Prefs::LastLoad(), Load::Good);
        EXPECT_EQ(Prefs::GetInt("b"), 2);
        EXPECT_EQ(Prefs::GetInt("e"), 6);
    }
}

TEST_F(PrefsGenerations, ADamagedStartNeverReplacesThePreviousGeneration) {
    WriteRaw(second.substr(0, second.find("c=30") + 2));
    Prefs::Reload();
    ASSERT_EQ(Prefs::LastLoad(), Load::Damaged);
    // The repair is on disk before anything saves.
    std::map<std::string, int32_t> onDisk;
    ASSERT_TRUE(Prefs::Parse(Contents(PrefsPath()), onDisk));
    EXPECT_EQ(onDisk, (std::map<std::string, int32_t>{{"a", 1}, {"b", 2}, {"c", 3}}));
    // However often this session saves, the generation before is the last clean load's.
    for (int v = 10; v < 13; ++v) {
        Prefs::SetInt("e", v);
        ASSERT_TRUE(Prefs::Flush());
        EXPECT_EQ(Contents(PreviousPath()), first);
    }
    // The repaired file loads cleanly at the next start and becomes a generation in turn.
    Prefs::Reload();
    ASSERT_EQ(Prefs::LastLoad(), Load::Good);
    const std::string repaired = Contents(PrefsPath());
    Prefs::SetInt("e", 20);
    ASSERT_TRUE(Prefs::Flush());
    EXPECT_EQ(Contents(PreviousPath()), repaired);
}

TEST_F(PrefsTest, DamagedCopiesAreKeptWithinBounds) {
    Prefs::LogStream = nullptr;
    std::vector<std::string> kept;
    for (int n = 0; n < 6; ++n) {
        WriteRaw("damage " + std::to_string(n));
        Prefs::Reload();
        ASSERT_EQ(Prefs::LastLoad(), Load::Damaged);
        kept.push_back(Prefs::KeptAside());
    }
    // The newest three, whatever their names sort like.
    for (size_t n = 0; n < kept.size(); ++n) EXPECT_EQ(fs::exists(kept[n]), n >= 3) << kept[n];
    EXPECT_EQ(Contents(kept.back()), "damage 5");

    // A file larger than any store is read for what checks out but not kept.
    std::ostringstream log;
    Prefs::LogStream = &log;
    WriteRaw(Prefs::Serialize({{"big", 1}}) + std::string(size_t{2} << 20, 'x'));
    Prefs::Reload();
    EXPECT_EQ(Prefs::LastLoad(), Load::Damaged);
    EXPECT_EQ(Prefs::GetInt("big"), 1);
    EXPECT_TRUE(Prefs::KeptAside().empty());
    EXPECT_EQ(log.str(),
              "[Prefs] prefs.txt is damaged; not kept (larger than any store); recovered 1 "
              "entries from it and 0 from the previous save\n");
    Prefs::LogStream = &std::cerr;
    EXPECT_LT(fs::file_size(PrefsPath()), 100u);
    size_t copies = 0;
    for (const auto& entry : fs::directory_iterator(data.Dir())) {
        copies += entry.path().filename().string().starts_with("prefs.txt.damaged-");
        EXPECT_LT(entry.file_size(), 100u) << entry.path();
    }
    EXPECT_EQ(copies, 3u);
}

TEST_F(PrefsTest, AStoreThatIsALinkIsReadAndReplacedNeverWrittenThrough) {
    // A player who keeps the save elsewhere, or anything planted at the name: the link is read
    // like the file, and a save puts the store's own file in its place.
    TempDataDir elsewhere;
    const std::string outside = elsewhere.File("kept.txt");
    const std::string text = Prefs::Serialize({{"tw_best_0", 900}});
    std::ofstream(outside, std::ios::binary) << text;
    Paths::SetDataDir(data.Dir());
    fs::create_symlink(outside, PrefsPath());
    Prefs::Reload();
    EXPECT_EQ(Prefs::LastLoad(), Load::Good);
    EXPECT_EQ(Prefs::GetInt("tw_best_0"), 900);
    Prefs::SetInt("tw_best_1", 700);
    ASSERT_TRUE(Prefs::Flush());
    EXPECT_FALSE(fs::is_symlink(PrefsPath()));
    EXPECT_EQ(Contents(outside), text);
    Prefs::Reload();
    EXPECT_EQ(Prefs::GetInt("tw_best_0"), 900);
    EXPECT_EQ(Prefs::GetInt("tw_best_1"), 700);
}

TEST_F(PrefsTest, LeftoverTemporariesAreCleanedAtTheNextStart) {
    Prefs::SetInt("k", 1);
    ASSERT_TRUE(Prefs::Flush());
    // Both leftovers have six characters after ".tmp-". The names kept below have seven or none
    // there, or belong to another file.
    for (const char* name : {"prefs.txt.tmp-a1B2c3", "prefs.txt.prev.tmp-XyZ987"})
        std::ofstream(data.File(name)) << "torn";
    // Not ours: other names, and names that only look alike.
    for (const char* name : {"prefs.txt.tmp-seven77", "notes.txt.tmp-a1B2c3", "prefs.txt.tmp-"})
        std::ofstream(data.File(name)) << "keep";
    Prefs::Reload();
    // The store is used before the folder is looked at, so the load and its cleanup have happened
    // by then.
    EXPECT_EQ(Prefs::GetInt("k"), 1);
    EXPECT_FALSE(fs::exists(data.File("prefs.txt.tmp-a1B2c3")));
    EXPECT_FALSE(fs::exists(data.File("prefs.txt.prev.tmp-XyZ987")));
    for (const char* name : {"prefs.txt.tmp-seven77", "notes.txt.tmp-a1B2c3", "prefs.txt.tmp-"})
        EXPECT_TRUE(fs::exists(data.File(name))) << name;
}

// CRC-32 as the first version of the file wrote it.
uint32_t Crc32(const std::string& data) {
    uint32_t c = 0xFFFFFFFFu;
    for (unsigned char b : data) {
        c ^= b;
        // Works from the low bit: each of the eight steps shifts right by one and folds in the
        // polynomial if the bit shifted out was 1.
        for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
    }
    return c ^ 0xFFFFFFFFu;
}

TEST_F(PrefsTest, FilesOfTheFirstVersionAreStillRead) {
    // The lines hold just key and value, and "%3D" is an encoded "=", so the second key reads
    // tw_m_flip=1.
    std::string v1 = "tumblewick-prefs 1\ntw_best_0=900\ntw_m_flip%3D1=2\n";
    char end[48];
    // The end line holds the number of entries and the checksum of all text before it, header
    // included, as eight hex digits.
    std::snprintf(end, sizeof end, "end 2 %08x\n", static_cast<unsigned>(Crc32(v1)));
    WriteRaw(v1 + end);
    EXPECT_EQ(Prefs::LastLoad(), Load::Good);
    EXPECT_EQ(Prefs::GetInt("tw_best_0"), 900);
    EXPECT_EQ(Prefs::GetInt("tw_m_flip=1"), 2);

    // Damaged, its lines still count (they carry no checks of their own).
    WriteRaw(v1 + "end 2 0000");
    Prefs::Reload();
    EXPECT_EQ(Prefs::LastLoad(), Load::Damaged);
    EXPECT_EQ(Prefs::GetInt("tw_best_0"), 900);
    EXPECT_EQ(Prefs::GetInt("tw_m_flip=1"), 2);
}

// Each generation sets every key to a value derived from it, so a mix of two is visible.
void FillGeneration(int gen, int keys) {
    // In generation 2, key_5 is 2 * 31 + 5 = 67; a value left over from generation 1 would be 36.
    for (int i = 0; i < keys; ++i) Prefs::SetInt("key_" + std::to_string(i), gen * 31 + i);
    // Tells the reader which generation to expect in all the other keys.
    Prefs::SetInt("gen", gen);
}

// The temporary files that killed writers left behind.
int CountTemporaries(const std::string& dir) {
    int n = 0;
    for (const auto& e : fs::directory_iterator(dir))
        n += e.path().filename().string().find(".tmp-") != std::string::npos;
    return n;
}

// Stops at the first match, as it is called in a tight polling loop.
bool TemporaryExists(const std::string& dir) {
    for (const auto& e : fs::directory_iterator(dir))
        if (e.path().filename().string().find(".tmp-") != std::string::npos) return true;
    return false;
}

TEST_F(PrefsTest, WriterKilledMidWriteLeavesOldOrNewStore) {
    constexpr int Keys = 20000;  // a few hundred kilobytes per write
    // Generation 0 is on disk before the first kill, so even a child that saves nothing leaves a
    // whole store.
    FillGeneration(0, Keys);
    ASSERT_TRUE(Prefs::Flush());

    const unsigned seed = std::random_device{}();
    // Printed with a failure, so the same delays can be drawn again.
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
        // The child asks to be killed if the test process dies, or it would go on writing. It must
        // leave through _exit, so that it never runs the rest of the test.
        if (pid == 0) {
            ::prctl(PR_SET_PDEATHSIG, SIGKILL);
            // Continues from the generation the parent last loaded. The bound is far beyond what
            // fits into the delay, so the kill comes first.
            for (int gen = lastGen + 1; gen < lastGen + 100000; ++gen) {
                FillGeneration(gen, Keys);
                Prefs::Flush();
            }
            ::_exit(0);
        }
        if (round % 2 == 1) {
            // Polls up to 5000 times with 20 µs pauses, at least 0.1 s in all, and then goes on
            // even if no temporary file was seen.
            for (int i = 0; i < 5000 && !TemporaryExists(data.Dir()); ++i) ::usleep(20);
            ::usleep(static_cast<useconds_t>(shortDelayUs(rng)));
        } else {
            ::usleep(static_cast<useconds_t>(delayUs(rng)));
        }
        ::kill(pid, SIGKILL);
        int status = 0;
        // The child must be gone before the folder is examined, or it could still change there.
        ASSERT_EQ(::waitpid(pid, &status, 0), pid);
        // Confirms that the child was killed and did not run to its end.
        ASSERT_TRUE(WIFSIGNALED(status));
        // Counted before the reload, which removes the leftovers.
        midWrite += CountTemporaries(data.Dir());

        Prefs::Reload();
        ASSERT_EQ(Prefs::LastLoad(), Load::Good) << "round " << round;
        ASSERT_EQ(CountTemporaries(data.Dir()), 0) << "the next start cleans up";
        int gen = Prefs::GetInt("gen", -1);
        // Equal to lastGen if the kill came before a new store was in place; a lower one would
        // mean a finished save was lost.
        ASSERT_GE(gen, lastGen) << "round " << round;
        for (int i = 0; i < Keys; ++i)
            ASSERT_EQ(Prefs::GetInt("key_" + std::to_string(i), -1), gen * 31 + i) << i;
        // The next child starts above this, so generations only grow and the check against lastGen
        // keeps its meaning.
        lastGen = gen;
    }
}

}  // namespace
}  // namespace tw
