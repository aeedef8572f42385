/*
 * Checks whole-file reading and atomic writing against a real directory, by writing through one
 * function, reading back through the other and then listing what is left on disk. A write must
 * either replace the target completely or leave it as it was, and in both cases no extra file may
 * remain beside it. A read must either fill the output with the exact content or return false with
 * the output unchanged.
 */
#include "engine/platform/File.h"

#include "tests/support/TempDataDir.h"

#include <sys/stat.h>

#include <filesystem>
#include <fstream>

namespace tw {
namespace {

namespace fs = std::filesystem;

class FileTest : public DataDirTest {
protected:
    // Directory iteration has no defined order, so the names are sorted before being compared with
    // an exact list. Only the top level is listed, which is enough to reveal a leftover temporary
    // file.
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
    // The explicit length keeps the bytes after the embedded zero; without it the string would end
    // at "a".
    const std::string binary("a\0b\n\xff\r", 6);
    // Longer, shorter, binary and empty contents: each read gives exactly the last write.
    for (const std::string& content :
         {std::string(100000, 'x'), std::string("short"), binary, std::string()}) {
        ASSERT_TRUE(WriteFileAtomic(path, content));
        // The old text must vanish even when the file is empty, so a read that appends or skips
        // empty files fails here.
        std::string got = "stale";
        ASSERT_TRUE(ReadFile(path, got));
        EXPECT_EQ(got, content);
    }
    EXPECT_EQ(Entries(), std::vector<std::string>{"doc.json"});
}

TEST_F(FileTest, ReadFailuresLeaveOutputUntouched) {
    fs::create_directory(data.File("folder"));
    ASSERT_EQ(::mkfifo(data.File("fifo").c_str(), 0600), 0);  // must not block
    // The stream is a temporary, closed at the end of this statement, so all 2000 bytes are on
    // disk before the reads.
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
    // The limit is inclusive: 2000 bytes pass with a limit of 2000 and fail above with 1999.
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

}  // namespace
}  // namespace tw
