/*
 * Checks how insets, given as fractions of the screen, become a safe rectangle in pixels. One test
 * calls the conversion directly from a table; the other sets the static fields of Screen and reads
 * SafeArea after each SetSize.
 */
#include "engine/platform/Screen.h"

#include <gtest/gtest.h>

#include <limits>

namespace tw {
namespace {

TEST(Screen, SafeRectFromInsets) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Case {
        const char* what;
        SafeInsets in;
        int w, h;
        SafeRect expected;
    };
    // With every edge inset on 1000x500, y is the bottom inset, 0.1 * 500 = 50, and the height is
    // 500 - 50 - 100 = 350.
    const Case cases[] = {
        {"no insets: the whole screen", {}, 2340, 1080, {}},
        {"a notch on the left", {0.05f, 0, 0, 0}, 2340, 1080, {117, 0, 2223, 1080}},
        {"turned round: on the right", {0, 0, 0.05f, 0}, 2340, 1080, {0, 0, 2223, 1080}},
        {"every edge; bottom is the origin side",
         {0.1f, 0.2f, 0.1f, 0.1f},
         1000,
         500,
         {100, 50, 800, 350}},
        {"not numbers and negatives count as none",
         {nan, -0.2f, 0.1f, nan},
         1000,
         500,
         {0, 0, 900, 500}},
        {"never inside out", {0.9f, 0, 0.9f, 0}, 1000, 500, {500, 0, 0, 500}},
        {"no surface yet", {0.1f, 0, 0, 0}, 0, 0, {}},
    };
    for (const Case& c : cases) EXPECT_EQ(Screen::FromInsets(c.in, c.w, c.h), c.expected) << c.what;
}

TEST(Screen, InsetsFollowEachNewSize) {
    Screen::UseInsets = true;
    Screen::Insets = {0.05f, 0, 0, 0.1f};
    Screen::SetSize(2340, 1080);
    EXPECT_EQ(Screen::SafeArea(), (SafeRect{117, 108, 2223, 972}));
    // The canvas takes its new size after the page reported the insets.
    Screen::SetSize(1600, 720);
    EXPECT_EQ(Screen::SafeArea(), (SafeRect{80, 72, 1520, 648}));
    Screen::Insets = {};
    // The size is unchanged here, so the rectangle must follow the insets alone.
    Screen::SetSize(1600, 720);
    EXPECT_EQ(Screen::SafeArea(), (SafeRect{0, 0, 1600, 720})) << "the notch went away";
    // Statics outlive the test, so they are reset for later ones.
    Screen::UseInsets = false;
    Screen::Safe = {};
}

}  // namespace
}  // namespace tw
