// The generated sprites pixel by pixel and the factory's widgets.
#include <gtest/gtest.h>

#include <set>

#include "engine/ui/ContentSizeFitter.h"
#include "engine/ui/RectMask.h"
#include "engine/ui/ScrollRect.h"
#include "engine/ui/VerticalLayoutGroup.h"
#include "game/ui/ButtonFx.h"
#include "game/ui/Pulse.h"
#include "game/ui/UIFactory.h"
#include "tests/engine/ui/UIFixture.h"

namespace tw::test {

namespace {
// Alpha is the last of four bytes per pixel. Rows run from y = 0 at the bottom, which is why the
// star's top point is found near y 121. Coordinates aren't range checked.
int Alpha(const std::vector<uint8_t>& px, int size, int x, int y) {
    return px[(static_cast<size_t>(y) * size + x) * 4 + 3];
}
}  // namespace

TEST(UIFactorySprites, RoundedCircleAndStarPixels) {
    auto rounded = UIFactory::MakeRoundedPixels(128, 40);
    EXPECT_EQ(Alpha(rounded, 128, 0, 0), 0) << "corner";
    EXPECT_EQ(Alpha(rounded, 128, 0, 64), 255) << "middle of an edge";
    EXPECT_EQ(Alpha(rounded, 128, 64, 64), 255);
    // On the corner arc: distance from (40, 40) of pixel (11, 11)'s centre is 40.3.
    float d = std::sqrt(2.0f) * (40 - 11.5f);
    EXPECT_EQ(Alpha(rounded, 128, 11, 11), static_cast<int>(Clamp01(40 - d + 0.5f) * 255));
    // A radius of half the size leaves no straight edge, so the same generator yields a disc.
    auto circle = UIFactory::MakeRoundedPixels(128, 64);
    EXPECT_GE(Alpha(circle, 128, 0, 64), 250) << "the disc touches the edge's middle";
    EXPECT_EQ(Alpha(circle, 128, 10, 10), 0);
    EXPECT_EQ(Alpha(circle, 128, 64, 64), 255);
    for (size_t i = 0; i < rounded.size(); i += 4)
        ASSERT_TRUE(rounded[i] == 255 && rounded[i + 1] == 255 && rounded[i + 2] == 255)
            << "white everywhere, only alpha varies";

    auto star = UIFactory::MakeStarPixels(128);
    // These are the ninths of 255, truncated: 1/9 gives 28, 2/9 gives 56, 5/9 gives 141. An alpha
    // outside the set would mean that coverage is no longer counted in nine equal parts.
    std::set<int> allowed = {0, 28, 56, 85, 113, 141, 170, 198, 226, 255}, seen;
    for (size_t i = 3; i < star.size(); i += 4) {
        ASSERT_TRUE(allowed.count(star[i])) << int(star[i]);
        seen.insert(star[i]);
    }
    EXPECT_EQ(seen.size(), allowed.size()) << "the edges show every coverage step";
    EXPECT_EQ(Alpha(star, 128, 64, 60), 255) << "centre (0.47 of the height)";
    EXPECT_EQ(Alpha(star, 128, 64, 124), 0) << "just above the top point (y 121.4)";
    EXPECT_EQ(Alpha(star, 128, 64, 118), 255) << "just below it";
    EXPECT_EQ(Alpha(star, 128, 2, 2), 0);
    EXPECT_EQ(Alpha(star, 128, 64, 20), 0) << "between the two lower points";

    // The points lie well off the outline; what happens exactly on an edge is left open.
    std::vector<Vec2> square = {{0, 0}, {10, 0}, {10, 10}, {0, 10}};
    EXPECT_TRUE(UIFactory::InPoly({5, 5}, square));
    EXPECT_FALSE(UIFactory::InPoly({15, 5}, square));
    EXPECT_FALSE(UIFactory::InPoly({5, -1}, square));

    // The border equals the corner radius, so slicing keeps the corners unstretched.
    EXPECT_EQ(UIFactory::Rounded()->Border(), Vec4(40));
    EXPECT_EQ(UIFactory::Circle()->Border(), Vec4(64));
    EXPECT_FALSE(UIFactory::Star()->HasBorder());
    EXPECT_EQ(UIFactory::Rounded(), UIFactory::Rounded()) << "made once";
}

TEST(UIFactoryWidgets, ImagesLabelsButtonsListsAndBadges) {
    UIScene ui;
    // The circle has a border as well, so a rule that sliced every bordered sprite would pass here
    // and fail on the next check.
    EXPECT_EQ(UIFactory::Img("R", ui.root, Color::White(), UIFactory::Rounded())->GetType(),
              Image::Type::Sliced);
    EXPECT_EQ(UIFactory::Img("C", ui.root, Color::White(), UIFactory::Circle())->GetType(),
              Image::Type::Simple)
        << "only the exact rounded sprite slices";
    Image* plain = UIFactory::Img("P", ui.root, {1, 0, 0, 1}, nullptr, true);
    EXPECT_TRUE(plain->RaycastTarget);
    EXPECT_EQ(plain->GetObject()->Parent(), ui.root->GetObject());

    Text* t = UIFactory::Label(ui.root, "<b>ПАУЗА</b>", 68, {1, 1, 1, 1}, TextAnchor::UpperLeft,
                               FontStyle::Bold);
    EXPECT_EQ(t->GetObject()->name, "Text");
    EXPECT_FALSE(t->RaycastTarget);
    EXPECT_TRUE(t->RichText());
    EXPECT_EQ(t->HorizontalMode(), Text::HorizontalOverflow::Wrap);
    EXPECT_FALSE(t->BestFit());
    // The label isn't placed by the factory, so callers have to set its rect themselves.
    EXPECT_EQ(t->Rect()->SizeDelta, Vec2(100, 100)) << "left at the defaults";

    int clicks = 0;
    Button* b = UIFactory::MakeButton(ui.root, "ИГРАТЬ", {0.69f, 0.99f, 0.05f, 1}, {0, 0, 0, 1}, 58,
                                      [&] { ++clicks; });
    Button* silent = UIFactory::MakeButton(ui.root, "", {1, 1, 1, 1}, {0, 0, 0, 1}, 30);
    EXPECT_EQ(b->GetObject()->name, "ИГРАТЬ");
    EXPECT_EQ(silent->GetObject()->name, "");
    EXPECT_EQ(b->OnClick.Count(), 2) << "the click sound, then the action";
    EXPECT_EQ(silent->OnClick.Count(), 1) << "no action: still the click sound";
    EXPECT_TRUE(b->GetObject()->Get<ButtonFx>());
    EXPECT_TRUE(b->GetObject()->Get<Shadow>());
    EXPECT_NEAR(b->Colors.Pressed.r, 0.82f, 1e-6f);
    EXPECT_NEAR(b->Colors.Disabled.a, 0.6f, 1e-6f);
    Text* label = b->GetObject()->GetInChildren<Text>();
    ASSERT_TRUE(label);
    EXPECT_EQ(label->GetText(), "ИГРАТЬ");
    EXPECT_EQ(label->Style(), FontStyle::Bold);
    // Both buttons need a known rect before the pointer test: the first now covers the screen's
    // centre, while the silent one sits in the corner, away from the tap.
    UIFactory::Place(b->TargetGraphic()->Rect(), {0.5f, 0.5f}, {0, 0}, {400, 120});
    UIFactory::Place(silent->TargetGraphic()->Rect(), {0, 0}, {0, 0}, {100, 100});
    silent->OnClick.Invoke();  // without a sound player it clicks silently
    // Press and release both arrive before the single frame that follows, so a quick tap within
    // one frame must still count as exactly one click.
    Input::PointerDown(1, ui.Px({960, 540}));
    Input::PointerUp(1, ui.Px({960, 540}));
    ui.Frame();
    EXPECT_EQ(clicks, 1);
    ExpectRect(ui.Ref(label->Rect()), 760 + 12, 480 + 6, 376, 108, "label inset 12, 6");

    // The list comes back in two parts: the content, which takes the rows, as the result, and the
    // scroll component through the reference argument.
    ScrollRect* scroll = nullptr;
    RectTransform* content = UIFactory::ScrollList(ui.root, 12, scroll);
    ASSERT_TRUE(scroll);
    Object* view = content->GetObject()->Parent();
    EXPECT_EQ(view->name, "Scroll");
    EXPECT_EQ(content->GetObject()->name, "Content");
    EXPECT_TRUE(view->Get<RectMask>());
    // The image is invisible but still takes raycasts, so the gaps between rows belong to the list
    // too.
    EXPECT_EQ(view->Get<Image>()->GetColor(), Color(0, 0, 0, 0));
    EXPECT_TRUE(view->Get<Image>()->RaycastTarget);
    EXPECT_FALSE(scroll->Horizontal);
    EXPECT_EQ(scroll->ScrollSensitivity, 40);
    UIFactory::Place(scroll->Viewport.Get(), {0, 0}, {100, 100}, {600, 300});
    // Rows state their height alone. The layout sets the width, 600 less a padding of 4 on either
    // side, which gives the 592 checked below.
    for (int i = 0; i < 3; ++i)
        UIFactory::Img("Row", content, Color::White())->Rect()->SizeDelta = {0, 118};
    // Layout and fitting get two frames to settle before the rects are read.
    ui.Frame();
    ui.Frame();
    EXPECT_NEAR(content->SizeDelta.y, 4 + 3 * 118 + 2 * 12 + 4, 0.01f) << "fitted height";
    RectTransform* second = RectOf(content->GetObject()->Children()[1]);
    // Rows stack downwards from the viewport's top at 400: after the padding, the first row and
    // the spacing, the second row's bottom is at 148.
    ExpectRect(ui.Ref(second), 104, 400 - 4 - 118 - 12 - 118, 592, 118, "second row");

    Image* badge = UIFactory::Badge(b);
    EXPECT_EQ(badge->GetType(), Image::Type::Simple);
    EXPECT_NEAR(badge->GetObject()->Get<Pulse>()->Amount, 0.12f, 1e-6f);
    // The button's top-right corner is at (960 + 200, 540 + 60), and the badge's own top-right
    // corner goes 10 beyond it on both axes.
    ExpectRect(ui.Ref(badge->Rect()), 1160 + 10 - 34, 600 + 10 - 34, 34, 34,
               "overhangs the corner by 10");
}

}  // namespace tw::test
