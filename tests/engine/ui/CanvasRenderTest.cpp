// The canvas on the GL device: drawn over the finished, post-processed 3D frame, in tree
// order, with group alpha, nested clipping and sorting order, and rebuilt only on change.
#include "engine/render/GraphicsDevice.h"
#include "engine/render/ImageEffect.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectMask.h"
#include "tests/engine/render/RenderFixture.h"
#include "tests/engine/ui/UIFixture.h"

namespace tw::test {

namespace {

// Post-processing that paints the whole frame red: whatever is not red came after it.
struct PaintRed : ImageEffect {
    void OnRenderImage(RenderTexture*, RenderTexture* dst) override {
        GraphicsDevice& d = GraphicsDevice::Current();
        d.SetTarget(dst);
        d.SetViewport(0, 0, dst->Width(), dst->Height());
        d.Clear(true, false, {1, 0, 0, 1});
    }
};

Image* Box(Object* parent, Color c, Vec2 pos, Vec2 size) {
    RectTransform* rt = RectTransform::Create("Box", parent);
    rt->AnchorMin = rt->AnchorMax = rt->Pivot = {0, 0};
    rt->AnchoredPosition = pos;
    rt->SizeDelta = size;
    Image* img = rt->GetObject()->Add<Image>();
    img->SetColor(c);
    return img;
}

struct CanvasRender : ::testing::Test {
    std::shared_ptr<RenderTexture> frame;
    RenderPipeline pipeline;
    void SetUp() override {
        if (!SharedWindow()) GTEST_SKIP() << "no GLES 3 context";
        frame = RenderTexture::Create(192, 108, 24);
    }
    // The UI scene is 1920 x 1080 reference units on a 192 x 108 frame: 10 units a pixel.
    Pixels Draw(Scene& scene) {
        pipeline.Render(scene, *frame);
        return Read(*frame);
    }
};

}  // namespace

TEST_F(CanvasRender, DrawsOverThePostProcessedFrameInTreeOrder) {
    World world;
    world.camera->GetObject()->Add<PaintRed>();
    UIScene ui;  // the same process-wide screen: 1920 x 1080
    Screen::SetSize(192, 108);
    Object* root = ui.root->GetObject();
    Image* back = Box(root, {0, 0, 1, 1}, {0, 0}, {600, 600});
    Box(back->GetObject(), {0, 1, 0, 1}, {100, 100}, {200, 200});   // child over parent
    Image* late = Box(root, {1, 1, 1, 1}, {500, 500}, {300, 300});  // later sibling on top
    pipeline.Render(world.scene, *frame);                           // the 3D view and its effect
    Pixels px = Read(*frame);
    EXPECT_EQ(px.At(150, 80), Color(1, 0, 0, 1)) << "the post effect ran";
    EXPECT_EQ(px.At(5, 5), Color(0, 0, 1, 1)) << "the canvas is not post-processed";
    EXPECT_EQ(px.At(20, 20), Color(0, 1, 0, 1)) << "child on its parent";
    EXPECT_EQ(px.At(55, 55), Color(1, 1, 1, 1)) << "later sibling on the earlier one";
    late->GetObject()->SetAsFirstSibling();
    px = Draw(world.scene);
    EXPECT_EQ(px.At(55, 55), Color(0, 0, 1, 1)) << "moved below";
    EXPECT_EQ(px.At(75, 75), Color(1, 1, 1, 1));
    back->GetObject()->SetActive(false);
    px = Draw(world.scene);
    EXPECT_EQ(px.At(5, 5), Color(1, 0, 0, 1)) << "a hidden subtree is not drawn";
    EXPECT_EQ(px.At(20, 20), Color(1, 0, 0, 1));
}

TEST_F(CanvasRender, GroupAlphaClippingAndSortingOrder) {
    UIScene ui(192, 108);
    Object* root = ui.root->GetObject();
    Box(root, {0, 0, 0, 1}, {0, 0}, {1920, 1080});
    Image* panel = Box(root, {1, 1, 1, 1}, {0, 0}, {400, 400});
    Box(panel->GetObject(), {1, 1, 1, 1}, {500, 0}, {200, 200});  // child outside the panel
    panel->GetObject()->Add<CanvasGroup>()->Alpha = 0.5f;
    // Two nested masks; the image inside them shows only where both overlap.
    Image* outer = Box(root, {0, 0, 0, 0}, {1000, 0}, {400, 400});
    outer->GetObject()->Add<RectMask>();
    Image* inner = Box(outer->GetObject(), {0, 0, 0, 0}, {200, 200}, {400, 400});
    inner->GetObject()->Add<RectMask>();
    Box(inner->GetObject(), {0, 1, 0, 1}, {-1000, -1000}, {3000, 3000});
    // A second canvas with a higher order draws over the first.
    RectTransform* top = RectTransform::Create("Top", nullptr, &ui.scene);
    top->GetObject()->Add<Canvas>()->SortingOrder = 10;
    top->GetObject()->Add<CanvasScaler>()->MatchWidthOrHeight = 1;
    ui.canvas->SortingOrder = 5;
    Box(top->GetObject(), {1, 0, 1, 1}, {1700, 900}, {220, 180});
    Box(root, {0, 0, 1, 1}, {1600, 800}, {320, 280});

    Pixels px = Draw(ui.scene);
    px.Save("ui_canvas_order.png");
    EXPECT_LT(Distance(px.At(20, 20), {0.5f, 0.5f, 0.5f, 1}), 0.01f) << "half alpha";
    EXPECT_LT(Distance(px.At(60, 10), {0.5f, 0.5f, 0.5f, 1}), 0.01f) << "children too";
    EXPECT_EQ(px.At(125, 25), Color(0, 1, 0, 1)) << "inside both masks";
    EXPECT_EQ(px.At(105, 25), Color(0, 0, 0, 1)) << "inside the outer mask only";
    EXPECT_EQ(px.At(135, 35), Color(0, 1, 0, 1));
    EXPECT_EQ(px.At(145, 45), Color(0, 0, 0, 1)) << "inside the inner mask only";
    EXPECT_EQ(px.At(185, 100), Color(1, 0, 1, 1)) << "the higher sorting order on top";
    EXPECT_EQ(px.At(165, 85), Color(0, 0, 1, 1));
    EXPECT_EQ(ui.canvas->DrawCallsLastDraw(), 3) << "one batch before, in and after the clip";
}

TEST_F(CanvasRender, GeometryIsRebuiltOnlyWhenSomethingVisibleChanged) {
    UIScene ui(192, 108);
    Image* a = Box(ui.root->GetObject(), {1, 1, 1, 1}, {0, 0}, {400, 400});
    Image* b = Box(ui.root->GetObject(), {1, 0, 0, 1}, {800, 0}, {400, 400});
    Draw(ui.scene);
    uint64_t builds = ui.canvas->GeometryBuilds(), fills = ui.canvas->Populates();
    for (int i = 0; i < 3; ++i) Draw(ui.scene);
    EXPECT_EQ(ui.canvas->GeometryBuilds(), builds) << "nothing changed";
    EXPECT_EQ(ui.canvas->Populates(), fills);
    a->SetColor({1, 1, 1, 1});  // the same colour again
    Draw(ui.scene);
    EXPECT_EQ(ui.canvas->GeometryBuilds(), builds);
    b->Rect()->AnchoredPosition.x = 900;  // a move re-places, but does not re-fill
    Draw(ui.scene);
    EXPECT_EQ(ui.canvas->GeometryBuilds(), builds + 1);
    EXPECT_EQ(ui.canvas->Populates(), fills);
    b->SetColor({0, 1, 0, 1});
    Pixels px = Draw(ui.scene);
    EXPECT_EQ(ui.canvas->GeometryBuilds(), builds + 2);
    EXPECT_EQ(ui.canvas->Populates(), fills + 1);
    EXPECT_EQ(px.At(100, 20), Color(0, 1, 0, 1));
}

}  // namespace tw::test
