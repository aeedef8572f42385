// Every widget kind drawn for real into an offscreen frame: buttons in each state, rich
// Russian text with the arrows, a nine-sliced panel, a star and a scrolled list clipped by its
// viewport. The picture is kept as build/ui_gallery.png.
#include "engine/render/RenderPipeline.h"
#include "engine/ui/ScrollRect.h"
#include "game/ui/UIFactory.h"
#include "tests/engine/render/RenderFixture.h"
#include "tests/engine/ui/UIFixture.h"

namespace tw::test {

namespace {
const Color Bg{0.10f, 0.12f, 0.16f, 1};
const Color Card{0.07f, 0.07f, 0.08f, 0.94f};
const Color Btn{0.24f, 0.25f, 0.29f, 1};
const Color Ink{0.96f, 0.96f, 0.96f, 1};
const Color Lime{0.69f, 0.99f, 0.05f, 1};
const Color StarOn{1, 0.8f, 0.15f, 1};

Color Over(Color top, Color below) {
    float a = top.a;
    return {top.r * a + below.r * (1 - a), top.g * a + below.g * (1 - a),
            top.b * a + below.b * (1 - a), 1};
}
}  // namespace

TEST(GalleryRender, EveryWidgetKindDrawsWhereItIsPlaced) {
    if (!SharedWindow()) GTEST_SKIP() << "no GLES 3 context";
    UIScene ui(1280, 720);  // scale 2/3: reference unit r lands on pixel r * 2/3
    const float k = 2.0f / 3.0f;
    Image* bg = UIFactory::Img("Bg", ui.root, Bg);
    UIFactory::Stretch(bg->Rect());

    // Buttons: normal, pressed (a finger on it), disabled, highlighted (the mouse over it),
    // selected (tapped last, with the toolkit's own tints to tell it from normal).
    const char* names[] = {"ОБЫЧНАЯ", "НАЖАТА", "ВЫКЛ", "НАВЕДЕНА", "ВЫБРАНА"};
    Button* buttons[5];
    for (int i = 0; i < 5; ++i) {
        buttons[i] = UIFactory::MakeButton(ui.root, names[i], Btn, Ink, 30);
        UIFactory::Place(buttons[i]->TargetGraphic()->Rect(), {0, 1},
                         {40, -40 - 120.0f * static_cast<float>(i)}, {360, 96});
    }
    buttons[2]->SetInteractable(false);
    buttons[4]->Colors = ColorBlock();

    // A nine-sliced panel with rich text, a star.
    Image* panel = UIFactory::Img("Panel", ui.root, Card, UIFactory::Rounded(), true);
    UIFactory::Place(panel->Rect(), {0, 0}, {460, 60}, {900, 560});
    Text* rich = UIFactory::Label(panel,
                                  "<color=#B0FC0D><b>ГРУППИРОВКА ►</b></color> — «Барани» и "
                                  "«Фулл» ◄ ∞ · → ← ↑ ↓ <size=22>мелко</size>\nЁлка: ЖЁСТКО",
                                  40, Ink, TextAnchor::UpperLeft);
    UIFactory::Stretch(rich->Rect(), 30, 260, 30, 30);
    UIFactory::AddOutline(rich, {0, 0, 0, 0.6f}, 2);
    Image* star = UIFactory::Img("Star", panel, StarOn, UIFactory::Star());
    star->SetPreserveAspect(true);
    UIFactory::Place(star->Rect(), {0, 0}, {40, 40}, {200, 200});

    // A list of ten rows scrolled down by 150 inside a 420-high viewport.
    RectTransform* holder = UIFactory::Rect("ListHolder", ui.root);
    UIFactory::Place(holder, {1, 1}, {-40, -40}, {440, 420});
    ScrollRect* scroll = nullptr;
    RectTransform* content = UIFactory::ScrollList(holder, 12, scroll);
    UIFactory::Stretch(scroll->Viewport.Get());
    for (int i = 0; i < 10; ++i) {
        Color c = i % 2 ? Color(0.8f, 0.2f, 0.2f, 1) : Color(0.2f, 0.4f, 0.9f, 1);
        Image* rowImg = UIFactory::Img("Row", content, c, UIFactory::Rounded());
        rowImg->Rect()->SizeDelta = {0, 90};
        Text* t = UIFactory::Label(rowImg, "Ряд " + std::to_string(i + 1), 34, Ink);
        UIFactory::Stretch(t->Rect());
    }
    ui.canvas->UpdateLayout();
    ui.canvas->UpdateLayout();  // the fitter sizes the content, then rows follow
    content->AnchoredPosition.y = 150;

    // Press and hover, then let the tints settle.
    UIRect pressed = ui.Ref(buttons[1]->TargetGraphic()->Rect());
    UIRect hovered = ui.Ref(buttons[3]->TargetGraphic()->Rect());
    UIRect selected = ui.Ref(buttons[4]->TargetGraphic()->Rect());
    Input::PointerDown(3, ui.Px(pressed.Center()));
    ui.Frame();
    Input::PointerDown(4, ui.Px(selected.Center()));
    Input::PointerUp(4, ui.Px(selected.Center()));
    Input::MouseMove(ui.Px(hovered.Center()));
    for (int i = 0; i < 20; ++i) ui.Frame();
    EXPECT_EQ(buttons[0]->CurrentState(), Button::State::Normal);
    EXPECT_EQ(buttons[1]->CurrentState(), Button::State::Pressed);
    EXPECT_EQ(buttons[2]->CurrentState(), Button::State::Disabled);
    EXPECT_EQ(buttons[3]->CurrentState(), Button::State::Highlighted);
    EXPECT_EQ(buttons[4]->CurrentState(), Button::State::Selected);
    // Pressed and hovered scale (ButtonFx) back to 1 for a clean reading of the tints.
    for (Button* b : buttons) b->GetObject()->SetLocalScale(Vec3(1));

    auto frame = RenderTexture::Create(1280, 720, 24);
    RenderPipeline pipeline;
    pipeline.Render(ui.scene, *frame);
    Pixels px = Read(*frame);
    px.Save("ui_gallery.png");
    EXPECT_LE(ui.canvas->DrawCallsLastDraw(), 2) << "one atlas; only the list's clip breaks";

    auto at = [&](Vec2 ref) { return px.At(Vec3(ref * k, 0)); };
    // Button faces: pressed and disabled tints multiply the face colour.
    Color normal = at({40 + 30, 1080 - 40 - 48});
    Color press = at({40 + 30, 1080 - 160 - 48});
    Color off = at({40 + 30, 1080 - 280 - 48});
    Color hover = at({40 + 30, 1080 - 400 - 48});
    EXPECT_LT(Distance(normal, Btn), 0.03f);
    EXPECT_LT(Distance(press, Btn * 0.82f), 0.03f);
    EXPECT_LT(Distance(off, Over(Color(Btn.r * 0.6f, Btn.g * 0.6f, Btn.b * 0.6f, 0.6f), Bg)),
              0.03f);
    EXPECT_LT(Distance(hover, Btn * 0.96f), 0.03f);
    Color sel = at({40 + 30, 1080 - 520 - 48});
    EXPECT_LT(Distance(sel, Btn * 0.961f), 0.03f);
    // The panel's straight middle and its transparent rounded corner.
    EXPECT_LT(Distance(at({460 + 450, 60 + 120}), Over(Card, Bg)), 0.03f);
    EXPECT_LT(Distance(at({461, 61}), Bg), 0.03f);
    // The star: filled at its centre, background beside its points.
    EXPECT_LT(Distance(at({460 + 40 + 100, 60 + 40 + 94}), StarOn), 0.05f);
    EXPECT_LT(Distance(at({460 + 42, 60 + 42}), Over(Card, Bg)), 0.05f);
    // Lime glyphs of the rich text in its first line, white ones in the second.
    int lime = 0, white = 0;
    for (int y = 0; y < 720; ++y)
        for (int x = static_cast<int>(490 * k); x < static_cast<int>(1330 * k); ++x) {
            Color c = px.At(x, y);
            if (Distance(c, Lime) < 0.1f) ++lime;
            if (Distance(c, Ink) < 0.1f) ++white;
        }
    EXPECT_GT(lime, 200);
    EXPECT_GT(white, 200);
    // The list: rows inside the viewport, nothing above its top edge (1080 - 40 = 1040).
    Color inList = at({1920 - 40 - 220, 1040 - 20});
    Color aboveList = at({1920 - 40 - 220, 1040 + 10});
    EXPECT_GT(inList.r + inList.b, 0.8f) << "a row shows at the viewport's top";
    EXPECT_LT(Distance(aboveList, Bg), 0.03f) << "the scrolled-up rows are clipped";
    Input::PointerUp(3, ui.Px(pressed.Center()));

    // Glyphs first drawn after the atlas is on the device arrive there too.
    Text* late = UIFactory::Label(ui.root, "§ Ω ψ № ⅞", 60, Ink, TextAnchor::MiddleLeft);
    UIFactory::Place(late->Rect(), {0, 0}, {40, 300}, {400, 120});
    pipeline.Render(ui.scene, *frame);
    Pixels again = Read(*frame);
    int inked = 0;
    for (int y = static_cast<int>(300 * k); y < static_cast<int>(420 * k); ++y)
        for (int x = static_cast<int>(40 * k); x < static_cast<int>(440 * k); ++x)
            inked += Distance(again.At(x, y), Ink) < 0.1f ? 1 : 0;
    EXPECT_GT(inked, 100);
}

}  // namespace tw::test
