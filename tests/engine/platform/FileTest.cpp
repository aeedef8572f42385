/*
 * Checks that a whole-file write replaces its target completely or leaves it as it was, that a
 * failed read keeps the output, and that leftover temporaries are removed by exact name pattern.
 * The tests work on real files in the fixture's data folder and judge by what is there afterwards.
 * The target tests share one table of things that may stand at the name: each case plants one,
 * attempts a write, compares result, reason and folder, then frees the name. That table runs
 * through both the one-call write and the separate begin, write and commit.
 */
#include "engine/platform/File.h"

#include "tests/support/TempDataDir.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>

#include <filesystem>
#include <fstream>

namespace tw {
namespace {

namespace fs = std::filesystem;

class FileTest : public DataDirTest {
protected:
    // Sorted because a directory iterator gives names in no fixed order. It does not go into
    // subfolders, but links, FIFOs and folders are listed too, so a stray temporary shows up.
    std::vector<std::string> Entries() const {
        std::vector<std::string> names;
        for (const auto& e : fs::directory_iterator(data.Dir()))
            names.push_back(e.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }
};

TEST_F(FileTest, WriteReplacesWholeContentAndLeavesNoTemporary) {
    const std::string path = data.File("doc.json");
    // The length is given because the text holds a zero byte: without it the string would end
    // after "a" and lose five of its six bytes.
    const std::string binary("a\0b\n\xff\r", 6);
    // Longer, shorter, binary and empty contents: each read gives exactly the last write.
    for (const std::string& content :
         {std::string(100000, 'x'), std::string("short"), binary, std::string()}) {
        ASSERT_TRUE(WriteFileAtomic(path, content));
        // Starts non-empty so that a read which appended, or left the output alone for the empty
        // file, would fail the comparison.
        std::string got = "stale";
        ASSERT_TRUE(ReadFile(path, got));
        EXPECT_EQ(got, content);
    }
    EXPECT_EQ(Entries(), std::vector<std::string>{"doc.json"});
}

TEST_F(FileTest, ReadFailuresLeaveOutputUntouched) {
    fs::create_directory(data.File("folder"));
    // A plain blocking open of a FIFO for reading waits for a writer, and there is none here, so
    // such a read would hang the test.
    ASSERT_EQ(::mkfifo(data.File("fifo").c_str(), 0600), 0);  // must not block
    std::ofstream(data.File("big")) << std::string(2000, 'b');

    struct Case {
        const char* name;
        size_t maxBytes;
    } cases[] = {
        {"missing", MaxReadBytes}, {"folder", MaxReadBytes}, {"fifo", MaxReadBytes}, {"big", 1999}};
    for (const Case& c : cases) {
        std::string out = "keep";
        EXPECT_FALSE(ReadFile(data.File(c.name), out, c.maxBytes)) << c.name;
        EXPECT_EQ(out, "keep") << c.name;
    }
    std::string out;
    // The limit is inclusive: the same 2000 bytes refused at 1999 are read at 2000.
    EXPECT_TRUE(ReadFile(data.File("big"), out, 2000));
    EXPECT_EQ(out.size(), 2000u);
}

TEST_F(FileTest, FailedWriteKeepsTargetAndCleansUp) {
    // No such folder.
    EXPECT_FALSE(WriteFileAtomic(data.File("nowhere/doc.json"), "x"));
    // The target is a folder: the rename fails and the folder with its content survives.
    fs::create_directory(data.File("doc.json"));
    std::ofstream(data.File("doc.json/inside")) << "kept";
    EXPECT_FALSE(WriteFileAtomic(data.File("doc.json"), "new"));
    std::string inside;
    EXPECT_TRUE(ReadFile(data.File("doc.json/inside"), inside));
    EXPECT_EQ(inside, "kept");
    EXPECT_EQ(Entries(), std::vector<std::string>{"doc.json"});
    EXPECT_FALSE(WriteFileAtomic("", "x"));
}

// What may stand at a name to be replaced: only nothing or a regular file is; a link is never
// followed nor replaced, a FIFO never opened, and nothing of theirs changes.
class FileTargetTest : public FileTest {
protected:
    enum Plant { Nothing, File, LinkToFile, DanglingLink, Fifo, Folder };
    struct Case {
        const char* what;
        Plant plant;
        const char* why;  // the refusal, or "" when the file is replaced
    };
    static constexpr Case Cases[] = {
        {"nothing", Nothing, ""},
        {"a regular file", File, ""},
        {"a link to a file", LinkToFile, "a symbolic link is in the way"},
        {"a link to nothing", DanglingLink, "a symbolic link is in the way"},
        {"a FIFO", Fifo, "not a regular file"},
        {"a folder", Folder, "a folder is in the way"},
    };
    std::string Target() const { return data.File("doc.json"); }
    std::string Victim() const { return data.File("victim"); }
    // Needs the target name to be free, since a link or FIFO cannot be made over an existing
    // entry; the tests clear it between cases. The victim is rewritten each time, so damage in one
    // case cannot carry into the next.
    void Make(Plant plant) {
        std::ofstream(Victim()) << "precious";
        switch (plant) {
            case Nothing:
                break;
            case File:
                std::ofstream(Target()) << "old";
                break;
            case LinkToFile:
                fs::create_symlink(Victim(), Target());
                break;
            case DanglingLink:
                // A write that followed this link could create "nowhere", which Expect checks is
                // still absent.
                fs::create_symlink(data.File("nowhere"), Target());
                break;
            case Fifo:
                ASSERT_EQ(::mkfifo(Target().c_str(), 0600), 0);
                break;
            case Folder:
                fs::create_directory(Target());
                break;
        }
    }
    // The outcome of one write: the new content in place, or everything as it was.
    void Expect(const Case& c, bool ok, const std::string& why, fs::file_type before) {
        std::string text;
        if (!*c.why) {
            EXPECT_TRUE(ok) << why;
            EXPECT_EQ(fs::symlink_status(Target()).type(), fs::file_type::regular);
            EXPECT_TRUE(ReadFile(Target(), text));
            EXPECT_EQ(text, "new");
        } else {
            EXPECT_FALSE(ok);
            EXPECT_EQ(why, c.why);
            // Asks about the name itself: a status that followed links would say regular file both
            // for an intact link to the victim and for a file put in its place.
            EXPECT_EQ(fs::symlink_status(Target()).type(), before);
        }
        EXPECT_TRUE(ReadFile(Victim(), text));
        EXPECT_EQ(text, "precious");
        EXPECT_FALSE(fs::exists(data.File("nowhere")));
        for (const std::string& name : Entries())
            EXPECT_EQ(name.find(".tmp-"), std::string::npos) << name;
        fs::remove_all(Target());
    }
};

TEST_F(FileTargetTest, WriteReplacesOnlyNothingOrARegularFile) {
    for (const Case& c : Cases) {
        SCOPED_TRACE(c.what);
        Make(c.plant);
        const fs::file_type before = fs::symlink_status(Target()).type();
        std::string why;
        bool ok = WriteFileAtomic(Target(), "new", &why);
        Expect(c, ok, why, before);
    }
}

TEST_F(FileTargetTest, CheckedAheadAndAgainJustBeforeTheRename) {
    for (const Case& c : Cases) {
        SCOPED_TRACE(c.what);
        // Ahead of the work: nothing is made, nothing is left.
        Make(c.plant);
        std::string why;
        EXPECT_EQ(CanReplaceFile(Target(), &why), !*c.why);
        EXPECT_EQ(why, c.why);
        const fs::file_type before = fs::symlink_status(Target()).type();
        // Begin has to start from a free name, and Make has to be able to plant the same kind
        // again, so the type saved in before still fits.
        fs::remove_all(Target());

        // Planted while the new file was being written.
        FileReplacement file;
        ASSERT_TRUE(file.Begin(Target(), false, &why)) << why;
        ASSERT_EQ(::write(file.Fd(), "new", 3), 3);
        Make(c.plant);
        // Drops the refusal left by CanReplaceFile, which could otherwise hide a Commit that fails
        // without giving its reason.
        why.clear();
        bool ok = file.Commit(&why);
        Expect(c, ok, why, before);
    }
    std::string why;
    EXPECT_FALSE(CanReplaceFile(data.File("missing/doc.json"), &why));
    EXPECT_EQ(why, "No such file or directory");
}

TEST_F(FileTest, TemporariesOfGeneratedNamesAreCleanedAndNothingElse) {
    const std::vector<std::string> kept = {
        "replay_1.gif",                // a saved file
        "replay_1.gif.tmp-Ab12Cd7",    // not mkostemp's six
        "replay_1.png.tmp-Ab12Cd",     // another kind
        "other_1.gif.tmp-Ab12Cd",      // another name
        "replay_.gif.tmp-Ab12Cd.gif",  // the pattern elsewhere in the name
        "replay_2.gif.tmp-Ef34Gh",     // a link: never ours
    };
    // The second name has nothing between prefix and suffix and still matches, so the sweep below
    // returns 2.
    const std::vector<std::string> removed = {"replay_1.gif.tmp-Ab12Cd", "replay_.gif.tmp-xxxxxx"};
    for (const std::string& name : kept)
        if (name.find("replay_2") == std::string::npos) std::ofstream(data.File(name)) << "x";
    std::ofstream(data.File("victim")) << "precious";
    fs::create_symlink(data.File("victim"), data.File("replay_2.gif.tmp-Ef34Gh"));
    for (const std::string& name : removed) std::ofstream(data.File(name)) << "x";
    fs::create_directory(data.File("replay_3.gif.tmp-Ij56Kl"));  // a folder: not ours either

    EXPECT_EQ(CleanTemporaries(data.Dir(), "replay_", ".gif"), 2);
    std::vector<std::string> expect = kept;
    expect.push_back("victim");
    expect.push_back("replay_3.gif.tmp-Ij56Kl");
    std::sort(expect.begin(), expect.end());
    EXPECT_EQ(Entries(), expect);
    // One name's leftovers only.
    std::ofstream(data.File("replay_1.gif.tmp-Mn78Op")) << "x";
    // The only replay_2 leftover is the link, so nothing is removed; for replay_1 the name with
    // seven characters stays and just the new file goes.
    EXPECT_EQ(CleanTemporaries(data.File("replay_2.gif")), 0);
    EXPECT_EQ(CleanTemporaries(data.File("replay_1.gif")), 1);
    EXPECT_EQ(Entries(), expect);
}

}  // namespace
}  // namespace tw
