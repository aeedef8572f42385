// Saving the replay from the replay screen: the export runs beside the playback, frame by
// frame, leaves the picture on screen alone, and reports its file when done.
#include <gif_lib.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <thread>
#include <utility>
#include <vector>

#include "engine/platform/File.h"
#include "engine/platform/Paths.h"
#include "engine/render/Camera.h"
#include "engine/render/Window.h"
#include "engine/scene/Object.h"
#include "game/athlete/PlayerVisual.h"
#include "game/camera/Replay.h"
#include "game/camera/ReplayGif.h"
#include "game/fx/GameShaders.h"
#include "game/run/GameManager.h"
#include "tests/support/GameSession.h"
#include "tests/support/ScenarioFixture.h"

namespace tw {
namespace {

// Runs real exports through the game manager, against a hidden offscreen window that the tests
// share. The fixture plays four seconds of scripted track and opens the replay screen, so each
// test begins with a filled recording and the state at Replay. The tests then call SaveReplay with
// a callback that counts its calls, and step frames while the export works. They cover a save that
// completes, one refused at the start, one that outlives the replay screen, and one cut off by
// leaving the track. The window is opened once per process, and a failed open is remembered too,
// so every test then skips.
Window* GlWindow() {
    static std::unique_ptr<Window> w = [] {
        // The final 0 keeps a driver already set in the environment. SDL reads the variable when
        // video starts, so it has to be set before Open.
        setenv("SDL_VIDEODRIVER", "offscreen", 0);
        WindowOptions o;
        o.Width = 160;
        o.Height = 90;
        o.Hidden = true;
        return Window::Open(o);
    }();
    return w.get();
}

class ReplaySave : public ScenarioFixture {
protected:
    void SetUp() override {
        if (!GlWindow()) GTEST_SKIP() << "no GLES 3 context";
        RegisterGameShaders();
        Track(0);
        Start();
        Play(TrackScriptText(0));
        Run(4.0f);
        Manager().StartReplay();
        ASSERT_EQ(Manager().State, GameState::Replay);
    }
    std::string Path(const char* name) const {
        return ::testing::TempDir() + "tw_" + std::to_string(getpid()) + "_" + name;
    }
};

TEST_F(ReplaySave, WritesBesideThePlaybackAndReportsTheFile) {
    Replay* replay = Manager().ReplayCtl;
    ReplayGif* gif = Manager().ReplayExport();
    const std::string path = Path("replay.gif");
    int calls = 0;
    GifWriter::Result result;
    std::string error;
    ASSERT_TRUE(Manager().SaveReplay(
        path,
        [&](const GifWriter::Result& r) {
            ++calls;
            result = r;
        },
        &error))
        << error;
    // A second save while one runs is refused and never reported.
    EXPECT_FALSE(Manager().SaveReplay(Path("second.gif"), [&](const GifWriter::Result&) {
        ADD_FAILURE() << "the refused save reported";
    }));
    const int total = gif->FramesTotal();
    EXPECT_EQ(total, static_cast<int>(std::ceil(replay->Duration() * 25 - 1e-3f)));

    // Every frame takes a picture or a few; the replay on screen plays on undisturbed: the
    // figure shows the replay's own moment and the camera stays where the replay camera put it.
    Object* cam = Manager().Cam->GetObject();
    int frames = 0;
    Vec3 lastCam = cam->Position();
    int lastLoop = -1;  // the replay's first frame cuts to its framing
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(2);
    while (calls == 0 && std::chrono::steady_clock::now() < deadline) {
        // Once every picture is read back only the encoder's thread is left to wait on.
        if (gif->FramesReadBack() == total)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        const int before = gif->FramesTaken();
        Step();
        ++frames;
        if (before < total) {
            EXPECT_GE(gif->FramesTaken(), before + 1);
            EXPECT_LE(gif->FramesTaken(), before + ReplayGif::MaxPerFrame);
        }
        EXPECT_LE(gif->FramesReadBack(), gif->FramesTaken());
        Vec3 focus;
        bool trail;
        Vec3 pos[11];
        Quat rot[11];
        ASSERT_TRUE(replay->PoseAt(
            replay->At(0).T + std::min<double>(replay->PlayTime(), replay->Duration()), 11, pos,
            rot, focus, trail));
        PlayerVisual* v = Player()->Visual();
        EXPECT_LT(glm::distance(v->BoneVis(1)->Position(), pos[1]), 1e-4f);
        EXPECT_LT(glm::distance(replay->Focus(), focus), 1e-4f);
        // The export frames its pictures from 5 m off the focus; the screen's camera glides
        // (but for the cut that opens each loop).
        if (replay->Loops() == lastLoop) {
            EXPECT_LT(glm::distance(cam->Position(), lastCam), 0.5f);
        }
        lastCam = cam->Position();
        lastLoop = replay->Loops();
        EXPECT_GE(Manager().Cam->FieldOfView, 40.0f - 1e-3f);
    }
    EXPECT_GE(frames, total);
    ASSERT_EQ(calls, 1);
    ASSERT_TRUE(result.Ok) << result.Error;
    EXPECT_EQ(result.Path, path);
    EXPECT_EQ(result.Frames, total);
    EXPECT_EQ(Manager().State, GameState::Replay);

    // The file is a complete animation of that many 480×270 pictures.
    int err = 0;
    GifFileType* g = DGifOpenFileName(path.c_str(), &err);
    ASSERT_NE(g, nullptr);
    ASSERT_EQ(DGifSlurp(g), GIF_OK);
    EXPECT_EQ(g->SWidth, 480);
    EXPECT_EQ(g->SHeight, 270);
    EXPECT_EQ(g->ImageCount, total);
    DGifCloseFile(g, &err);
    std::filesystem::remove(path);
}

// Each picture of a saved file, decoded: its palette indices.
std::vector<std::vector<uint8_t>> Pictures(const std::string& path) {
    std::vector<std::vector<uint8_t>> out;
    int err = 0;
    GifFileType* g = DGifOpenFileName(path.c_str(), &err);
    if (!g) return out;
    if (DGifSlurp(g) == GIF_OK)
        for (int i = 0; i < g->ImageCount; ++i) {
            const SavedImage& im = g->SavedImages[i];
            const size_t n = static_cast<size_t>(im.ImageDesc.Width) * im.ImageDesc.Height;
            out.emplace_back(im.RasterBits, im.RasterBits + n);
        }
    DGifCloseFile(g, &err);
    return out;
}

// Pixels at which two pictures differ.
size_t Differ(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b) {
    size_t n = a.size() == b.size() ? 0 : std::max(a.size(), b.size());
    for (size_t i = 0; i < std::min(a.size(), b.size()); ++i) n += a[i] != b[i];
    return n;
}

// However many pictures a frame renders and whenever their read-backs come in, the file holds
// the same pictures in the same order: one a frame with each collected a frame later, as many
// as the ring of read-backs holds in every frame, and one a frame again. What lives in the
// scene by the frame rather than by the replay may touch a few pixels between saves; a picture
// lost, doubled or out of place changes thousands.
TEST_F(ReplaySave, PicturesAreTheSameWhateverTheFramesTake) {
    ReplayGif* gif = Manager().ReplayExport();
    const std::pair<const char*, double> schedules[] = {
        {"one.gif", 0.0}, {"batch.gif", 1.0}, {"again.gif", 0.0}};
    std::vector<std::vector<std::vector<uint8_t>>> films;
    std::vector<int> frames;
    for (const auto& [name, frameTarget] : schedules) {
        SCOPED_TRACE(name);
        gif->FrameTarget = frameTarget;
        const std::string path = Path(name);
        GifWriter::Result result;
        ASSERT_TRUE(Manager().SaveReplay(path, [&](const GifWriter::Result& r) { result = r; }));
        frames.push_back(0);
        for (; gif->FramesReadBack() < gif->FramesTotal() && frames.back() < 2000; ++frames.back())
            Step();
        RunUntilDone([&] { return !gif->Busy(); });
        ASSERT_TRUE(result.Ok) << result.Error;
        films.push_back(Pictures(path));
        std::filesystem::remove(path);
        ASSERT_EQ(static_cast<int>(films.back().size()), gif->FramesTotal());
    }
    // A picture a frame, and the last ones collected a frame later; batches take fewer.
    EXPECT_EQ(frames[0], gif->FramesTotal() + 1);
    EXPECT_LT(frames[1], frames[0] * 2 / 3);
    const size_t few = films[0][0].size() / 1000;
    for (size_t i = 0; i < films[0].size(); ++i) {
        SCOPED_TRACE("picture " + std::to_string(i));
        EXPECT_LE(Differ(films[1][i], films[0][i]), few) << "batches";
        EXPECT_LE(Differ(films[2][i], films[0][i]), few) << "one a frame again";
        // The film moves: its neighbours are told apart from it.
        if (i > 0) {
            EXPECT_GT(Differ(films[0][i - 1], films[0][i]), 10 * few);
        }
    }
}

TEST_F(ReplaySave, AFileThatCannotBeMadeFailsAtOnceAndTheTrackGoesOn) {
    std::string error;
    bool reported = false;
    EXPECT_FALSE(Manager().SaveReplay(
        "/nonexistent-folder/replay.gif", [&](const GifWriter::Result&) { reported = true; },
        &error));
    EXPECT_EQ(error, "No such file or directory");
    EXPECT_FALSE(Manager().ReplayExport()->Busy());
    // A few frames give a wrongly queued report the chance to arrive.
    Step(3);
    EXPECT_FALSE(reported);
    EXPECT_EQ(Manager().State, GameState::Replay);
}

TEST_F(ReplaySave, ANameThatIsNoFileIsRefusedAtOnceAndLeftAlone) {
    namespace fs = std::filesystem;
    const std::string victim = Paths::InData("victim");
    std::ofstream(victim) << "precious";
    fs::create_symlink(victim, Paths::InData("link.gif"));
    ASSERT_EQ(::mkfifo(Paths::InData("fifo.gif").c_str(), 0600), 0);
    const std::pair<const char*, const char*> cases[] = {
        {"link.gif", "a symbolic link is in the way"},
        {"fifo.gif", "not a regular file"},
    };
    for (const auto& [name, why] : cases) {
        SCOPED_TRACE(name);
        const std::string path = Paths::InData(name);
        const fs::file_type before = fs::symlink_status(path).type();
        std::string error;
        EXPECT_FALSE(Manager().SaveReplay(
            path, [&](const GifWriter::Result&) { ADD_FAILURE() << "the refused save reported"; },
            &error));
        EXPECT_EQ(error, why);
        EXPECT_FALSE(Manager().ReplayExport()->Busy());
        Step(3);
        EXPECT_EQ(fs::symlink_status(path).type(), before);
    }
    std::string text;
    EXPECT_TRUE(ReadFile(victim, text));
    EXPECT_EQ(text, "precious");
    EXPECT_EQ(Manager().State, GameState::Replay);
}

// The replay screen's button saves under a name of the moment in the data folder; what saves
// killed midway left there goes with the next save, so it never piles up.
TEST_F(ReplaySave, TheButtonsSaveGoesToTheDataFolderAndClearsKilledSaves) {
    namespace fs = std::filesystem;
    for (const char* left :
         {"replay_20240101_120000.gif.tmp-Ab12Cd", "replay_20240101_120500.gif.tmp-Ef34Gh"})
        std::ofstream(Paths::InData(left)) << "GIF89a, cut short";
    std::ofstream(Paths::InData("replay_20240101_120000.gif")) << "an earlier save";
    GifWriter::Result result;
    int calls = 0;
    std::string error;
    ASSERT_TRUE(Manager().SaveReplay(
        [&](const GifWriter::Result& r) {
            ++calls;
            result = r;
        },
        &error))
        << error;
    RunUntilDone([&] { return calls > 0; });
    ASSERT_EQ(calls, 1);
    ASSERT_TRUE(result.Ok) << result.Error;
    const std::string name = fs::path(result.Path).filename().string();
    EXPECT_EQ(fs::path(result.Path).parent_path(), fs::path(Paths::DataDir()).parent_path());
    EXPECT_EQ(name.rfind("replay_", 0), 0u) << name;
    std::vector<std::string> left;
    for (const auto& e : fs::directory_iterator(Paths::DataDir())) {
        std::string n = e.path().filename().string();
        if (n.rfind("replay_", 0) == 0) left.push_back(n);
    }
    std::sort(left.begin(), left.end());
    EXPECT_EQ(left, (std::vector<std::string>{"replay_20240101_120000.gif", name}));
}

TEST_F(ReplaySave, PlayGoingOnMeanwhileLeavesTheSavedSecondsAlone) {
    const std::string path = Path("resumed.gif");
    GifWriter::Result result;
    int calls = 0;
    ASSERT_TRUE(Manager().SaveReplay(path, [&](const GifWriter::Result& r) {
        ++calls;
        result = r;
    }));
    const int total = Manager().ReplayExport()->FramesTotal();
    Step(10);
    Manager().StopReplay();
    ASSERT_EQ(Manager().State, GameState::Playing);
    RunUntilDone([&] { return calls > 0; });
    ASSERT_EQ(calls, 1);
    ASSERT_TRUE(result.Ok) << result.Error;
    EXPECT_EQ(result.Frames, total);
    std::filesystem::remove(path);
}

TEST_F(ReplaySave, LeavingTheTrackMidwayReportsTheFailure) {
    const std::string path = Path("left.gif");
    GifWriter::Result result;
    int calls = 0;
    ASSERT_TRUE(Manager().SaveReplay(path, [&](const GifWriter::Result& r) {
        ++calls;
        result = r;
    }));
    Step(5);
    Manager().GoToMenu();
    // GoToMenu empties the recording; these frames let the export notice and report it.
    Step(5);
    ASSERT_EQ(calls, 1);
    EXPECT_FALSE(result.Ok);
    EXPECT_EQ(result.Error, "the replay went away while saving");
    EXPECT_FALSE(std::filesystem::exists(path));
    EXPECT_FALSE(std::filesystem::exists(path + ".part"));
}

}  // namespace
}  // namespace tw
