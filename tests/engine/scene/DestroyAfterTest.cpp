/*
 * Steps a Loop in frames of 1/60 second and uses Ref handles, which turn null on destruction, to
 * see when DestroyAfter removes its object.
 */
#include <gtest/gtest.h>

#include "engine/Loop.h"
#include "engine/platform/Time.h"
#include "engine/scene/DestroyAfter.h"
#include "engine/scene/Ref.h"

namespace tw {
namespace {

TEST(DestroyAfterTest, GoesAtTheEndOfTheFrameThatReachesTheDeadline) {
    Loop loop;
    Object* parent = loop.GetScene().Create("Burst");
    loop.GetScene().Create("Child", parent);
    parent->Add<DestroyAfter>(0.5f);
    Ref<Object> ref = parent;
    // 29 frames make 0.483 s, short of 0.5. Two more follow, as rounding may push the deadline
    // past the 30th.
    for (int i = 0; i < 29; ++i) loop.Frame(1.0f / 60.0f);
    EXPECT_TRUE(ref.Get());
    loop.Frame(1.0f / 60.0f);
    loop.Frame(1.0f / 60.0f);
    EXPECT_FALSE(ref.Get());
    EXPECT_EQ(loop.GetScene().ObjectCount(), 0u);
}

TEST(DestroyAfterTest, PausedTimeDoesNotCountAndBadDelaysMeanNow) {
    Loop loop;
    Ref<Object> slow = loop.GetScene().Create("Slow");
    slow->Add<DestroyAfter>(0.1f);
    Time::TimeScale = 0;
    for (int i = 0; i < 30; ++i) loop.Frame(1.0f / 60.0f);
    EXPECT_TRUE(slow.Get());

    // Time is still stopped here, so these go without any time passing.
    for (float bad : {-1.0f, std::nanf("")}) {
        Ref<Object> o = loop.GetScene().Create("Bad");
        o->Add<DestroyAfter>(bad);
        loop.Frame(1.0f / 60.0f);
        EXPECT_FALSE(o.Get()) << bad;
    }
    Time::TimeScale = 1;
    // 7 / 60 = 0.117 s passes 0.1.
    for (int i = 0; i < 7; ++i) loop.Frame(1.0f / 60.0f);
    EXPECT_FALSE(slow.Get());
}

}  // namespace
}  // namespace tw
