// The interface: a screen of 30 buttons and 60 labels per frame when nothing changed (layout
// pass plus draw), the same with one label changing each frame, and wrapping a text of
// 10,000 characters. Counters: draw calls, heap allocations per frame.
#include <benchmark/benchmark.h>

#include <GLES3/gl3.h>

#include <atomic>
#include <cstdlib>
#include <new>
#include <string>

#include "bench/OffscreenWindow.h"
#include "engine/platform/Screen.h"
#include "engine/platform/Time.h"
#include "engine/render/GraphicsDevice.h"
#include "engine/render/RenderPipeline.h"
#include "engine/render/RenderTexture.h"
#include "engine/scene/Scene.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/TextLayout.h"
#include "game/ui/UIFactory.h"

// Counting replacement of the global allocator; the matching deletes use free, which the
// compiler cannot see pairs with this new.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
namespace {
std::atomic<long> allocations{0};
}

void* operator new(std::size_t n) {
    ++allocations;
    if (void* p = std::malloc(n ? n : 1)) return p;
    throw std::bad_alloc();
}
void operator delete(void* p) noexcept {
    std::free(p);
}
void operator delete(void* p, std::size_t) noexcept {
    std::free(p);
}

namespace tw::bench {

namespace {

struct Screenful {
    Scene scene;
    Canvas* canvas = nullptr;
    std::vector<Text*> labels;

    Screenful() {
        Screen::SetSize(1280, 720);
        scene.Create("EventSystem")->Add<EventSystem>();
        RectTransform* root = RectTransform::Create("UI", nullptr, &scene);
        canvas = root->GetObject()->Add<Canvas>();
        auto* scaler = root->GetObject()->Add<CanvasScaler>();
        scaler->MatchWidthOrHeight = 1;
        root->GetObject()->Add<GraphicRaycaster>();
        Image* card =
            UIFactory::Img("Card", root, {0.07f, 0.07f, 0.08f, 0.94f}, UIFactory::Rounded(), true);
        UIFactory::Stretch(card->Rect(), 20, 20, 20, 20);
        for (int i = 0; i < 30; ++i) {
            Button* b =
                UIFactory::MakeButton(card, "КНОПКА " + std::to_string(i), {0.17f, 0.18f, 0.21f, 1},
                                      {0.96f, 0.96f, 0.96f, 1}, 28);
            UIFactory::Place(b->TargetGraphic()->Rect(), {0, 1},
                             {30.0f + 300 * (i % 6), -30.0f - 110 * (i / 6)}, {280, 90});
        }
        for (int i = 0; i < 30; ++i) {
            Text* t = UIFactory::Label(card, "Рекорд: " + std::to_string(1000 * i), 26,
                                       {0.66f, 0.68f, 0.72f, 1}, TextAnchor::MiddleLeft);
            UIFactory::Place(t->Rect(), {0, 0}, {30.0f + 300 * (i % 6), 30.0f + 50 * (i / 6)},
                             {280, 44});
            UIFactory::AddOutline(t, {0, 0, 0, 0.4f}, 2);
            labels.push_back(t);
        }
        Frame();
        Frame();
    }
    bool draw = true;
    /// Where to draw; the window's frame when null.
    RenderTexture* target = nullptr;
    void Frame() {
        Time::UnscaledDeltaTime = 1.0f / 60;
        Time::RealTime += 1.0 / 60;
        scene.RunUpdate();
        scene.RunLateUpdate();
        Window* w = draw ? OffscreenWindow() : nullptr;
        if (w) {
            RenderTexture& t = target ? *target : w->Frame();
            GraphicsDevice& d = GraphicsDevice::Current();
            d.SetTarget(&t);
            d.SetViewport(0, 0, t.Width(), t.Height());
            RenderPipeline::Overlay.Invoke(t);
            glFinish();  // the frame's drawing done within the frame
        } else {
            canvas->UpdateLayout();
        }
        ++Time::FrameCount;
    }
};

void BM_UIScreenUnchanged(benchmark::State& state) {
    Screenful s;
    long before = allocations;
    long frames = 0;
    for (auto _ : state) {
        s.Frame();
        ++frames;
    }
    state.counters["allocs_per_frame"] =
        static_cast<double>(allocations - before) / static_cast<double>(frames);
    state.counters["draw_calls"] = s.canvas->DrawCallsLastDraw();
    state.counters["vertices"] = s.canvas->VertexCount();
    state.counters["rebuilds"] = static_cast<double>(s.canvas->GeometryBuilds());
}
BENCHMARK(BM_UIScreenUnchanged)->Unit(benchmark::kMicrosecond);

// The same draws into a 16 x 9 target: the software rasteriser has next to no pixels to fill,
// which leaves the cost of submitting the frame.
void BM_UIScreenUnchangedTinyTarget(benchmark::State& state) {
    Screenful s;
    auto tiny = RenderTexture::Create(16, 9, 0);
    s.target = tiny.get();
    s.Frame();
    for (auto _ : state) s.Frame();
    state.counters["draw_calls"] = s.canvas->DrawCallsLastDraw();
}
BENCHMARK(BM_UIScreenUnchangedTinyTarget)->Unit(benchmark::kMicrosecond);

// The same frame without drawing: the updates of the widgets and the layout pass alone.
void BM_UIScreenUnchangedLayoutOnly(benchmark::State& state) {
    Screenful s;
    s.draw = false;
    long before = allocations;
    long frames = 0;
    for (auto _ : state) {
        s.Frame();
        ++frames;
    }
    state.counters["allocs_per_frame"] =
        static_cast<double>(allocations - before) / static_cast<double>(frames);
}
BENCHMARK(BM_UIScreenUnchangedLayoutOnly)->Unit(benchmark::kMicrosecond);

void BM_UIScreenOneLabelChanges(benchmark::State& state) {
    Screenful s;
    int n = 0;
    for (auto _ : state) {
        s.labels[static_cast<size_t>(n % 30)]->SetText("ОЧКИ: " + std::to_string(n));
        ++n;
        s.Frame();
    }
    state.counters["draw_calls"] = s.canvas->DrawCallsLastDraw();
}
BENCHMARK(BM_UIScreenOneLabelChanges)->Unit(benchmark::kMicrosecond);

void BM_UIWrap10000Characters(benchmark::State& state) {
    std::string text;
    const std::string words[] = {"сальто ", "назад ",      "прогнувшись ", "<b>Барани</b> ",
                                 "◄ ► ",    "trampoline ", "— ",           "«Фулл» "};
    for (int i = 0; text.size() < 20000; ++i) text += words[i % 8];
    std::vector<uint32_t> cps;
    DecodeUtf8(text, cps);
    TextSettings ts;
    ts.font = UIFactory::Font().get();
    ts.FontSize = 26;
    ts.PixelScale = 1;
    TextLayoutResult r;
    UIRect rect{0, 0, 900, 100};
    LayoutText(text, ts, rect, r);  // glyphs rasterised once
    for (auto _ : state) {
        LayoutText(text, ts, rect, r);
        benchmark::DoNotOptimize(r.Glyphs.data());
    }
    state.counters["chars"] = static_cast<double>(cps.size());
    state.counters["lines"] = static_cast<double>(r.Lines.size());
}
BENCHMARK(BM_UIWrap10000Characters)->Unit(benchmark::kMicrosecond);

}  // namespace

}  // namespace tw::bench
