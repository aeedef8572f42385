// The GIF writer's file handling: what stands at the name, or beside it, before and during an
// export. Only nothing or a regular file is ever replaced; whatever else is there stays as it
// was, and so does the file a link names.
#include "engine/render/GifWriter.h"

#include <fcntl.h>
#include <gif_lib.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "engine/platform/File.h"
#include "tests/support/TempDataDir.h"

namespace tw {
namespace {

namespace fs = std::filesystem;

constexpr int Side = 8;

enum Plant { Nothing, File, LinkToFile, Fifo, Folder };

class GifWriterTest : public DataDirTest {
protected:
    std::string Victim() const { return data.File("victim"); }
    // Makes `plant` at path (and the file a link names); what it is then.
    fs::file_type Make(Plant plant, const std::string& path) {
        std::ofstream(Victim()) << "precious";
        switch (plant) {
            case Nothing:
                return fs::file_type::not_found;
            case File:
                std::ofstream(path) << "old";
                return fs::file_type::regular;
            case LinkToFile:
                fs::create_symlink(Victim(), path);
                return fs::file_type::symlink;
            case Fifo:
                EXPECT_EQ(::mkfifo(path.c_str(), 0600), 0);
                return fs::file_type::fifo;
            case Folder:
                fs::create_directory(path);
                std::ofstream(path + "/inside") << "mine";
                return fs::file_type::directory;
        }
        return fs::file_type::none;
    }
    static void AddFrames(GifWriter& w) {
        for (int i = 0; i < 2; ++i) w.Add(std::vector<uint8_t>(Side * Side * 4, 100 + i * 50));
    }
    // The file a planted link names is as it was, and no temporary file is left.
    void ExpectNothingHarmed() const {
        std::string text;
        EXPECT_TRUE(ReadFile(Victim(), text));
        EXPECT_EQ(text, "precious");
        EXPECT_TRUE(Temporaries().empty()) << Temporaries().front();
    }
    // Names in the folder that look like a temporary file.
    std::vector<std::string> Temporaries() const {
        std::vector<std::string> out;
        for (const auto& e : fs::directory_iterator(data.Dir()))
            if (e.path().filename().string().find(".tmp-") != std::string::npos)
                out.push_back(e.path().filename().string());
        return out;
    }
    // Pictures in the GIF file at path; -1 when it is none (never waiting on a FIFO).
    static int FramesIn(const std::string& path) {
        if (fs::symlink_status(path).type() != fs::file_type::regular) return -1;
        int err = 0;
        GifFileType* g = DGifOpenFileName(path.c_str(), &err);
        if (!g) return -1;
        int frames = DGifSlurp(g) == GIF_OK ? g->ImageCount : -1;
        DGifCloseFile(g, &err);
        return frames;
    }
};

TEST_F(GifWriterTest, WhatStandsAtOrBesideTheNameBeforehand) {
    struct Case {
        const char* what;
        Plant plant;
        const char* planted;  // the name it is made under, beside "x.gif"
        const char* why;      // Begin's refusal, or "" when the file is written
    } cases[] = {
        {"nothing", Nothing, "", ""},
        {"an older picture", File, "x.gif", ""},
        {"a link at the old temporary name", LinkToFile, "x.gif.part", ""},
        {"a FIFO at the old temporary name", Fifo, "x.gif.part", ""},
        {"a killed export's leftover", File, "x.gif.tmp-Ab12Cd", ""},
        {"a link to a file", LinkToFile, "x.gif", "a symbolic link is in the way"},
        {"a FIFO", Fifo, "x.gif", "not a regular file"},
        {"a folder", Folder, "x.gif", "a folder is in the way"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string gif = data.File("x.gif"), planted = data.File(c.planted);
        fs::file_type kind = Make(c.plant, planted);
        // A reader held open: a writer that opened the FIFO would not block the test forever
        // but leave what it wrote there to be seen.
        int reader = c.plant == Fifo ? ::open(planted.c_str(), O_RDONLY | O_NONBLOCK) : -1;

        GifWriter w;
        std::string error;
        const bool begun = w.Begin(gif, Side, Side, 4, &error);
        if (*c.why) {
            EXPECT_FALSE(begun);
            EXPECT_EQ(error, c.why);
            EXPECT_FALSE(w.Busy());
        } else {
            ASSERT_TRUE(begun) << error;
            AddFrames(w);
            GifWriter::Result r = w.Wait();
            EXPECT_TRUE(r.Ok) << r.Error;
            EXPECT_EQ(r.Path, gif);
            EXPECT_EQ(FramesIn(gif), 2);
        }
        if (reader >= 0) {
            char buf[16];
            EXPECT_EQ(::read(reader, buf, sizeof buf), 0) << "written into the FIFO";
            ::close(reader);
        }
        if (std::string(c.planted).find(".tmp-") != std::string::npos)
            kind = fs::file_type::not_found;
        if (c.plant != Nothing && planted != gif) {
            EXPECT_EQ(fs::symlink_status(planted).type(), kind);
        }
        if (*c.why) {
            EXPECT_EQ(fs::symlink_status(gif).type(), kind);
        }
        ExpectNothingHarmed();
        fs::remove_all(gif);
        if (c.plant != Nothing) fs::remove_all(planted);
    }
}

// The name is checked again just before the finished file is renamed over it: something
// planted there while the export ran is not replaced. An export given up leaves nothing.
TEST_F(GifWriterTest, WhatAppearsAtTheNameDuringTheExport) {
    struct Case {
        const char* what;
        Plant plant;
        bool abort;
        const char* why;
    } cases[] = {
        {"a link to a file", LinkToFile, false, "a symbolic link is in the way"},
        {"a FIFO", Fifo, false, "not a regular file"},
        {"a folder", Folder, false, "a folder is in the way"},
        {"an abandoned export", Nothing, true, "abandoned"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string gif = data.File("x.gif");
        GifWriter w;
        std::string error;
        ASSERT_TRUE(w.Begin(gif, Side, Side, 4, &error)) << error;
        AddFrames(w);
        const fs::file_type kind = Make(c.plant, gif);
        if (c.abort) w.Abort();
        GifWriter::Result r = w.Wait();
        EXPECT_FALSE(r.Ok);
        EXPECT_EQ(r.Error, c.why);
        EXPECT_EQ(fs::symlink_status(gif).type(), kind);
        ExpectNothingHarmed();
        fs::remove_all(gif);
    }
}

}  // namespace
}  // namespace tw
