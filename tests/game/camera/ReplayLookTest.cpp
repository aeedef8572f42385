// The replay as the player sees it: the whole game rendered offscreen, track 0 played by its
// script, then the replay screen from each of the four angles, kept as
// build/replay_angle_<k>.png to be looked at.
#include <gtest/gtest.h>

#include "app/Script.h"
#include "engine/platform/Time.h"
#include "game/camera/Replay.h"
#include "game/run/GameManager.h"
#include "game/ui/UIManager.h"
#include "tests/support/GameSession.h"

namespace tw {
namespace {

bool Lime(const uint8_t* p) {
    return p[1] > 204 && p[0] > 128 && p[0] < 217 && p[2] < 77;
}

TEST(ReplayLook, EachAngleFramesTheAthleteInTheMiddle) {
    GameSession s(480, 270, true);
    if (!s.Rendering()) GTEST_SKIP() << "no GLES 3 context";
    ScriptPlayer script = TrackScript(0);

    s.Game().StartMap(0);
    const double start = Time::GameTime;
    s.Draw(false);  // only the pictures need drawing
    for (int i = 0; i < 4 * 60; ++i) {
        script.Feed(Time::GameTime - start);
        s.Frame();
    }
    ASSERT_TRUE(s.Game().CanReplay());
    s.Game().StartReplay();
    ASSERT_EQ(s.Game().State, GameState::Replay);
    // Each angle as the player picks it, with the camera button: the picture shows its name.
    RectTransform* camera = GameSession::Find(s.UI().Screen("Replay"), "КАМЕРА");
    ASSERT_TRUE(camera);
    for (int angle = 0; angle < 4; ++angle) {
        SCOPED_TRACE(Texts::Get(Replay::AngleNames[angle]));
        if (angle > 0) s.Click(camera);
        ASSERT_EQ(s.Game().ReplayCtl->Angle, angle);
        s.Draw(false);
        s.Frames(119);
        s.Draw(true);
        s.Frame();
        const std::string png =
            std::string(TW_BINARY_DIR) + "/replay_angle_" + std::to_string(angle) + ".png";
        ASSERT_TRUE(s.Screenshot(png));
        std::vector<uint8_t> rgba;
        ASSERT_TRUE(s.ReadFrame(rgba));
        // The lime shirt is near the middle of the picture, where the camera looks.
        int lime = 0;
        for (int y = s.Height() * 3 / 10; y < s.Height() * 7 / 10; ++y)
            for (int x = s.Width() * 4 / 10; x < s.Width() * 6 / 10; ++x)
                lime += Lime(&rgba[(static_cast<size_t>(y) * s.Width() + x) * 4]);
        EXPECT_GT(lime, 40);
        // The replay screen's black bars close the picture at the top and the bottom.
        const uint8_t* top =
            &rgba[(static_cast<size_t>(s.Height() - 3) * s.Width() + s.Width() / 2) * 4];
        const uint8_t* bottom = &rgba[(static_cast<size_t>(2) * s.Width() + s.Width() / 2) * 4];
        EXPECT_LT(top[0] + top[1] + top[2], 30);
        EXPECT_LT(bottom[0] + bottom[1] + bottom[2], 30);
    }
}

}  // namespace
}  // namespace tw
