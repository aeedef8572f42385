// Vertical lists and grids placing their children, and fitters sizing to them.
#include <gtest/gtest.h>

#include "engine/ui/ContentSizeFitter.h"
#include "engine/ui/GridLayoutGroup.h"
#include "engine/ui/VerticalLayoutGroup.h"
#include "tests/engine/ui/UIFixture.h"

namespace tw::test {

namespace {
// The given size is only a starting point: each group under test may replace the width, the height
// or both when it lays the child out.
RectTransform* Child(RectTransform* parent, Vec2 size) {
    RectTransform* c = RectTransform::Create("Child", parent->GetObject());
    c->SizeDelta = size;
    return c;
}
// The view's bottom-left corner is at (100, 100) and it is 600 tall, so its top edge is y = 700.
// The content hangs from that edge at the view's full width, and its fitter sets the height from
// the layout group, so it grows downwards.
RectTransform* Content(UIScene& ui, float width) {
    RectTransform* view = RectTransform::Create("View", ui.root->GetObject());
    view->AnchorMin = view->AnchorMax = view->Pivot = {0, 0};
    view->AnchoredPosition = {100, 100};
    view->SizeDelta = {width, 600};
    RectTransform* content = RectTransform::Create("Content", view->GetObject());
    content->AnchorMin = {0, 1};
    content->AnchorMax = {1, 1};
    content->Pivot = {0.5f, 1};
    content->SizeDelta = {0, 0};
    content->GetObject()->Add<ContentSizeFitter>()->VerticalFit =
        ContentSizeFitter::FitMode::PreferredSize;
    return content;
}
}  // namespace

TEST(LayoutGroups, AVerticalListStacksRowsOfTheirOwnHeightAtFullWidth) {
    UIScene ui;
    RectTransform* content = Content(ui, 800);
    auto* list = content->GetObject()->Add<VerticalLayoutGroup>();
    list->Spacing = 12;
    list->Pad = Padding::All(4);
    // With both flags off the rows keep the heights given to Child, while their 50-unit width is
    // still stretched.
    list->ChildControlHeight = list->ChildForceExpandHeight = false;
    RectTransform* a = Child(content, {50, 118});
    RectTransform* b = Child(content, {50, 60});
    RectTransform* hidden = Child(content, {50, 500});
    hidden->GetObject()->SetActive(false);
    RectTransform* c = Child(content, {50, 118});
    ui.Frame();
    // The sum is 328. The hidden row would otherwise add its 500 and one more gap of 12.
    EXPECT_NEAR(content->SizeDelta.y, 4 + 118 + 12 + 60 + 12 + 118 + 4, 0.01f)
        << "inactive rows take no room";
    float top = 700;
    // The padding of 4 gives x = 100 + 4 and width 800 - 2 * 4 = 792. ExpectRect takes the bottom
    // edge, here 700 - 4 - 118 = 578.
    ExpectRect(ui.Ref(a), 104, top - 4 - 118, 792, 118, "first row");
    ExpectRect(ui.Ref(b), 104, top - 4 - 118 - 12 - 60, 792, 60, "second row");
    ExpectRect(ui.Ref(c), 104, top - 4 - 118 - 12 - 60 - 12 - 118, 792, 118, "third row");
    // Rows removed later: the list closes up in the next pass.
    b->GetObject()->SetActive(false);
    ui.Frame();
    ExpectRect(ui.Ref(c), 104, top - 4 - 118 - 12 - 118, 792, 118, "closed up");
}

TEST(LayoutGroups, AGridOfThreeColumnsCentresItsCellsFromTheTop) {
    UIScene ui;
    RectTransform* content = Content(ui, 800);
    auto* grid = content->GetObject()->Add<GridLayoutGroup>();
    grid->CellSize = {220, 150};
    grid->Spacing = {16, 16};
    grid->Constraint = GridLayoutGroup::ConstraintMode::FixedColumnCount;
    grid->ConstraintCount = 3;
    grid->ChildAlignment = TextAnchor::UpperCenter;
    std::vector<RectTransform*> tiles;
    for (int i = 0; i < 7; ++i) tiles.push_back(Child(content, {10, 10}));
    ui.Frame();
    // Seven tiles in three columns need three rows, so 482 units.
    EXPECT_NEAR(content->SizeDelta.y, 3 * 150 + 2 * 16, 0.01f);
    // A full row is 692 wide, leaving 108 of 800, so left is 100 + 54 = 154.
    float left = 100 + (800 - (3 * 220 + 2 * 16)) / 2.0f;
    ExpectRect(ui.Ref(tiles[0]), left, 700 - 150, 220, 150, "first tile");
    // Column step: 220 + 16 = 236. Row step: 150 + 16 = 166.
    ExpectRect(ui.Ref(tiles[2]), left + 2 * 236, 700 - 150, 220, 150, "third tile");
    ExpectRect(ui.Ref(tiles[3]), left, 700 - 150 - 166, 220, 150, "second row");
    // The seventh tile starts at the left edge of the full block; it is not centred as a row of
    // its own.
    ExpectRect(ui.Ref(tiles[6]), left, 700 - 150 - 2 * 166, 220, 150, "a lone last tile");
}

}  // namespace tw::test
