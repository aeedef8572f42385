#pragma once
// A scene with one canvas scaled to 1920 x 1080 matching height, a screen of a chosen size,
// an event system, and helpers to read rectangles in reference units and feed pointers.
#include <gtest/gtest.h>

#include "engine/platform/Input.h"
#include "engine/platform/Screen.h"
#include "engine/platform/Time.h"
#include "engine/scene/Scene.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/RectTransform.h"

namespace tw::test {

struct UIScene {
    Scene scene;
    RectTransform* root = nullptr;
    Canvas* canvas = nullptr;
    EventSystem* events = nullptr;

    explicit UIScene(int w = 1920, int h = 1080) {
        Screen::SetSize(w, h);
        Screen::Safe = {};
        Input::Clear();
        Input::BeginFrame();
        Object* es = scene.Create("EventSystem");
        events = es->Add<EventSystem>();
        root = RectTransform::Create("UI", nullptr, &scene);
        canvas = root->GetObject()->Add<Canvas>();
        auto* scaler = root->GetObject()->Add<CanvasScaler>();
        scaler->ReferenceResolution = {1920, 1080};
        scaler->MatchWidthOrHeight = 1;
        root->GetObject()->Add<GraphicRaycaster>();
    }
    ~UIScene() {
        Input::Clear();
        Input::BeginFrame();
    }

    /// The element's rectangle in canvas reference units (origin bottom-left).
    UIRect Ref(RectTransform* rt) {
        canvas->UpdateLayout();
        UIRect s = rt->ScreenRect();
        float k = canvas->ScaleFactor();
        return {s.X / k, s.Y / k, s.Width / k, s.Height / k};
    }
    /// Screen pixels of a point in reference units.
    Vec2 Px(Vec2 ref) { return ref * canvas->ScaleFactor(); }

    /// One frame: input of this frame already fed, then updates and late updates.
    void Frame(float dt = 1.0f / 60) {
        Time::UnscaledDeltaTime = dt;
        Time::RealTime += dt;
        scene.RunUpdate();
        scene.RunLateUpdate();
        canvas->UpdateLayout();
        scene.FlushDestroyed();
        ++Time::FrameCount;
        Input::BeginFrame();
    }
};

inline void ExpectRect(const UIRect& r, float x, float y, float w, float h, const char* what) {
    EXPECT_NEAR(r.X, x, 0.01f) << what;
    EXPECT_NEAR(r.Y, y, 0.01f) << what;
    EXPECT_NEAR(r.Width, w, 0.01f) << what;
    EXPECT_NEAR(r.Height, h, 0.01f) << what;
}

}  // namespace tw::test
