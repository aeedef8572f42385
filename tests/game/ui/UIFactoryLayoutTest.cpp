// The layout shorthands and the layout model on the worked cases of the game's screens.
#include <gtest/gtest.h>

#include "game/ui/UIFactory.h"
#include "tests/engine/ui/UIFixture.h"

namespace tw::test {

// Expected rects are in canvas units with the origin at the bottom left, on the default 1920 x
// 1080 scene. The later cases build on the earlier ones: the row is measured inside the card and
// the fraction inside the row, so a wrong parent shows up in its children too.
TEST(UIFactoryLayout, ShorthandsPlaceElementsAsTheScreensExpect) {
    UIScene ui;
    // The menu card, a row in it and three fractions of that row.
    RectTransform* card = UIFactory::Rect("Card", ui.root);
    card->AnchorMin = {0.03f, 0.05f};
    card->AnchorMax = {0.42f, 0.95f};
    card->SetOffsetMin({0, 0});
    card->SetOffsetMax({0, 0});
    RectTransform* row = UIFactory::Rect("Row", card);
    // Top offset, height, side margin. The card's top is 54 + 972 = 1026, so the row's bottom
    // lands at 1026 - 736 - 90 = 200, and its width is 748.8 - 2 * 56 = 636.8.
    UIFactory::Row(row, 736, 90, 56);
    RectTransform* third = UIFactory::Rect("B", row);
    UIFactory::Frac(third, {0.34f, 0}, {0.66f, 1});
    // A hold control at the bottom right and its inset label.
    RectTransform* hold = UIFactory::Rect("Hold", ui.root);
    // One point serves as both anchor and pivot, so the offset moves the control's own
    // bottom-right corner: its right edge is at 1920 - 24 = 1896 and its left at 1556.
    UIFactory::Place(hold, {1, 0}, {-24, 24}, {340, 220});
    RectTransform* label = UIFactory::Rect("Label", hold);
    UIFactory::Stretch(label, 12, 6, 12, 6);
    // The centred panel and a popup at 60 % height.
    RectTransform* panel = UIFactory::Rect("Panel", ui.root);
    UIFactory::Place(panel, {0.5f, 0.5f}, {0, 0}, {760, 860});
    RectTransform* dim = UIFactory::Rect("Dim", ui.root);
    // Negative insets grow the element past its parent: 1920 + 2 * 200 = 2320 wide.
    UIFactory::Stretch(dim, -200, -200, -200, -200);

    ExpectRect(ui.Ref(card), 57.6f, 54, 748.8f, 972, "card");
    ExpectRect(ui.Ref(row), 57.6f + 56, 1026 - 736 - 90, 748.8f - 112, 90, "row");
    ExpectRect(ui.Ref(third), 113.6f + 0.34f * 636.8f, 200, 0.32f * 636.8f, 90, "fraction");
    ExpectRect(ui.Ref(hold), 1920 - 24 - 340, 24, 340, 220, "bottom-right corner at -24, 24");
    ExpectRect(ui.Ref(label), 1556 + 12, 30, 316, 208, "stretch insets");
    ExpectRect(ui.Ref(panel), 580, 110, 760, 860, "centred");
    ExpectRect(ui.Ref(dim), -200, -200, 2320, 1480, "overhangs by 200");
}

// Two parent heights show that the row hangs from the top edge: its bottom is at 266 in the 300
// high parent and at 866 in the 900 high one, while its height stays 64.
TEST(UIFactoryLayout, RowKeepsItsHeightAndMarginZeroSpansTheParent) {
    UIScene ui;
    for (float parentH : {300.0f, 900.0f}) {
        RectTransform* p = UIFactory::Rect("P", ui.root);
        UIFactory::Place(p, {0, 0}, {100, 50}, {800, parentH});
        RectTransform* r = UIFactory::Rect("R", p);
        UIFactory::Row(r, 20, 64, 0);
        ExpectRect(ui.Ref(r), 100, 50 + parentH - 20 - 64, 800, 64, "row");
    }
}

TEST(UIFactoryLayout, TheCanvasIs1080TallAndAsWideAsTheAspect) {
    struct Case {
        int w, h;
        float width, scale;
    } cases[] = {
        {1920, 1080, 1920, 1}, {3840, 2160, 1920, 2},       {1280, 720, 1920, 2.0f / 3},
        {2340, 1080, 2340, 1}, {1560, 720, 2340, 2.0f / 3},  // a 19.5:9 phone
        {1080, 1080, 1080, 1},
    };
    // The scale is the screen height over 1080 and the width follows from it: 1560 x 720 gives
    // 2/3, and 1560 / (2/3) = 2340.
    for (const Case& c : cases) {
        UIScene ui(c.w, c.h);
        RectTransform* hold = UIFactory::Rect("Tuck", ui.root);
        UIFactory::Place(hold, {1, 0}, {-24, 268}, {340, 300});
        ui.canvas->UpdateLayout();
        EXPECT_NEAR(ui.canvas->ReferenceSize().x, c.width, 0.01f) << c.w << "x" << c.h;
        EXPECT_NEAR(ui.canvas->ReferenceSize().y, 1080, 0.01f);
        EXPECT_NEAR(ui.canvas->ScaleFactor(), c.scale, 1e-4f);
        ExpectRect(ui.Ref(hold), c.width - 24 - 340, 268, 340, 300, "right column");
        // Screen pixels, unlike the canvas units above, so the margin of 24 is scaled as well: at
        // 3840 x 2160 the right edge is 3840 - 48 = 3792.
        UIRect px = hold->ScreenRect();
        EXPECT_NEAR(px.XMax(), static_cast<float>(c.w) - 24 * c.scale, 0.01f) << "screen pixels";
    }
}

TEST(UIFactoryLayout, NestedAnchorsPivotAndScale) {
    UIScene ui;
    RectTransform* a = UIFactory::Rect("A", ui.root);
    UIFactory::Frac(a, {0.25f, 0.25f}, {0.75f, 0.75f});  // 960 x 540 at (480, 270)
    RectTransform* b = UIFactory::Rect("B", a);
    b->AnchorMin = {0, 0.5f};
    b->AnchorMax = {1, 0.5f};  // stretches in x only
    b->Pivot = {0.5f, 0};
    // On a stretched axis the size is added to the anchor span, 960 - 100 = 860; on the fixed y
    // axis the span is zero and 80 is the height itself.
    b->SizeDelta = {-100, 80};
    b->AnchoredPosition = {10, 20};
    ExpectRect(ui.Ref(b), 480 + 50 + 10, 270 + 270 + 20, 860, 80, "stretch x, fixed y");

    // Offsets set directly give the same element as position plus size.
    RectTransform* c = UIFactory::Rect("C", a);
    c->AnchorMin = {0, 0.5f};
    c->AnchorMax = {1, 0.5f};
    c->Pivot = {0.5f, 0};
    // Size is the max offset minus the min, -40 - 60 = -100; position is the offset at the pivot,
    // 60 + 0.5 * -100 = 10 in x and 20 in y, where the pivot is 0.
    c->SetOffsetMin({60, 20});
    c->SetOffsetMax({-40, 100});
    EXPECT_NEAR(c->SizeDelta.x, -100, 1e-4f);
    EXPECT_NEAR(c->SizeDelta.y, 80, 1e-4f);
    EXPECT_NEAR(c->AnchoredPosition.x, 10, 1e-4f);
    EXPECT_NEAR(c->AnchoredPosition.y, 20, 1e-4f);

    // Scale about the pivot, inherited by children.
    b->SetScale(0.5f);
    RectTransform* d = UIFactory::Rect("D", b);
    UIFactory::Stretch(d, 0, 0, 0, 0);
    ExpectRect(ui.Ref(b), 540 + 430 - 215, 560, 430, 40, "half size about the bottom centre");
    ExpectRect(ui.Ref(d), 540 + 430 - 215, 560, 430, 40, "child follows");
}

}  // namespace tw::test
