/*
 * Tests the PNG writer against a real file system. Each test works in the fixture's data folder,
 * calls the writer and then checks three things: the result, the files that were there before, and
 * whether any stray name was left behind. Success is judged by decoding the file with libpng,
 * failure by a false result with a message and untouched neighbours. One test forks, because the
 * file size limit it needs would otherwise stay in force for the whole test process.
 */
#include "engine/render/PngFile.h"

#include <gtest/gtest.h>
#include <png.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <random>

#include "engine/platform/File.h"
#include "tests/support/TempDataDir.h"

namespace tw {
namespace {

namespace fs = std::filesystem;

class PngFileTest : public DataDirTest {
protected:
    // Noise does not compress: the file is about as large as the pixels.
    static std::vector<uint8_t> Noise(int w, int h) {
        // The fixed seed gives the same bytes on every run, so a failure can be repeated.
        std::mt19937 rng(7);
        std::vector<uint8_t> px(static_cast<size_t>(w) * h * 4);
        for (auto& b : px) b = static_cast<uint8_t>(rng());
        return px;
    }
    std::string Text(const std::string& path) const {
        std::string s;
        // A failed read is reported but does not end the test; the caller then compares whatever
        // the string holds.
        EXPECT_TRUE(ReadFile(path, s)) << path;
        return s;
    }
    // Names in the folder other than the given ones (leftover temporaries).
    std::vector<std::string> Others(std::initializer_list<std::string> known) const {
        std::vector<std::string> out;
        // Looks at the top level only, so a file inside a subfolder is not reported.
        for (const auto& e : fs::directory_iterator(data.Dir())) {
            std::string n = e.path().filename().string();
            if (std::find(known.begin(), known.end(), n) == known.end()) out.push_back(n);
        }
        return out;
    }
};

TEST_F(PngFileTest, ReplacesTheFileWithTheImageTopRowFirst) {
    const std::string path = data.File("shot.png");
    // The temporary stream closes at the end of the statement, so the old content is on disk
    // before the write begins.
    std::ofstream(path) << "old";
    // Two rows, bottom row first as read back: bottom red, top blue.
    std::vector<uint8_t> px = {255, 0, 0, 255, 255, 0, 0, 255, 0, 0, 255, 255, 0, 0, 255, 255};
    std::string error;
    ASSERT_TRUE(PngFile::Write(path, 2, 2, px, &error)) << error;

    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    ASSERT_TRUE(png_image_begin_read_from_file(&image, path.c_str())) << image.message;
    // The format has to be set between the two read calls, and before the buffer is sized from it:
    // 2 * 2 pixels of 3 bytes make 12.
    image.format = PNG_FORMAT_RGB;
    std::vector<uint8_t> rgb(PNG_IMAGE_SIZE(image));
    ASSERT_TRUE(png_image_finish_read(&image, nullptr, rgb.data(), 0, nullptr));
    EXPECT_EQ(image.width, 2u);
    EXPECT_EQ(image.height, 2u);
    // The input starts with red and the file with blue: the writer turns the rows over, since PNG
    // stores the top row first.
    EXPECT_EQ(std::vector<uint8_t>(rgb.begin(), rgb.begin() + 3),
              (std::vector<uint8_t>{0, 0, 255}));
    EXPECT_EQ(std::vector<uint8_t>(rgb.end() - 3, rgb.end()), (std::vector<uint8_t>{255, 0, 0}));
    EXPECT_TRUE(Others({"shot.png"}).empty());
}

TEST_F(PngFileTest, AFailedWriteLeavesTheTargetAndNothingElse) {
    const std::string path = data.File("keep.png");
    std::ofstream(path) << "precious";
    // A child whose files may not grow past 4 KiB: the write fails partway.
    pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    // The child leaves through _exit, so it neither runs the parent's exit handlers nor flushes
    // its copied output buffers a second time. With SIGXFSZ ignored, crossing the limit makes the
    // write call fail instead of killing the child.
    if (pid == 0) {
        ::signal(SIGXFSZ, SIG_IGN);
        rlimit small{4096, 4096};
        ::setrlimit(RLIMIT_FSIZE, &small);
        std::string error;
        // 256 * 256 * 4 is 262144 bytes of noise, far beyond the 4096 allowed even after
        // compression.
        bool ok = PngFile::Write(path, 256, 256, Noise(256, 256), &error);
        ::_exit(!ok && !error.empty() ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    // The exit code means something only if the child ended by itself and not by a signal.
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "the write should fail with a message";
    EXPECT_EQ(Text(path), "precious");
    // The message is built only when the check fails, so front() is not called on an empty list.
    EXPECT_TRUE(Others({"keep.png"}).empty()) << Others({"keep.png"}).front();
}

TEST_F(PngFileTest, RefusesWhatIsNotARegularFile) {
    const std::vector<uint8_t> px = Noise(4, 4);
    fs::create_directory(data.File("folder"));
    // A file inside makes any removal or replacement of the folder visible afterwards.
    std::ofstream(data.File("folder/inside")) << "mine";
    // Opening a fifo for writing waits until there is a reader, so a writer that simply opened its
    // target would hang here.
    ASSERT_EQ(::mkfifo(data.File("fifo").c_str(), 0600), 0);
    // A link is neither written through nor replaced by the new file.
    std::ofstream(data.File("victim")) << "precious";
    fs::create_symlink(data.File("victim"), data.File("link"));
    fs::create_symlink(data.File("nowhere"), data.File("dangling"));
    // The last name lies in a folder that does not exist. The writer must not create it, or Others
    // would list "missing" at the end.
    for (const char* name : {"folder", "fifo", "link", "dangling", "missing/shot.png"}) {
        SCOPED_TRACE(name);
        std::string error;
        EXPECT_FALSE(PngFile::Write(data.File(name), 4, 4, px, &error));
        EXPECT_FALSE(error.empty());
    }
    EXPECT_EQ(Text(data.File("folder/inside")), "mine");
    EXPECT_EQ(fs::status(data.File("fifo")).type(), fs::file_type::fifo);
    EXPECT_EQ(Text(data.File("victim")), "precious");
    // symlink_status looks at the link itself; status would follow it and report the target's
    // type.
    for (const char* link : {"link", "dangling"})
        EXPECT_EQ(fs::symlink_status(data.File(link)).type(), fs::file_type::symlink) << link;
    EXPECT_FALSE(fs::exists(data.File("nowhere")));
    EXPECT_TRUE(Others({"folder", "fifo", "victim", "link", "dangling"}).empty());
}

}  // namespace
}  // namespace tw
