// Read-backs that do not wait for the drawing: each hands over what its target held when it
// began, however the target is drawn into afterwards, however many are open at once and in
// whatever order they are finished.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "engine/render/GLDevice.h"
#include "engine/render/GraphicsDevice.h"
#include "engine/render/NullDevice.h"
#include "engine/render/RenderTexture.h"
#include "tests/engine/render/RenderFixture.h"

namespace tw::test {
namespace {

// The target cleared to a colour of its own for picture k, and what a plain read gives then.
std::vector<uint8_t> Draw(RenderTexture& rt, int k) {
    GraphicsDevice& d = GraphicsDevice::Current();
    d.SetTarget(&rt);
    d.SetViewport(0, 0, rt.Width(), rt.Height());
    d.Clear(true, true, Color((k * 37 % 256) / 255.0f, (k * 91 % 256) / 255.0f, 0.5f, 1));
    std::vector<uint8_t> rgba;
    EXPECT_TRUE(rt.ReadPixels(rgba));
    return rgba;
}

TEST(ReadBack, EachReadHandsOverItsOwnPictureInAnyOrder) {
    if (!SharedWindow()) GTEST_SKIP() << "no GLES 3 context";
    GraphicsDevice& d = GraphicsDevice::Current();
    auto small = RenderTexture::Create(8, 8, 0);
    auto wide = RenderTexture::Create(16, 4, 0);
    constexpr int Many = GLDevice::PackBuffers + 2;  // more than the ring: the rest read at once
    struct Case {
        const char* name;
        int reads;
        bool reverse;  // finished newest first
        bool resized;  // every other picture on a target of another size
    };
    const Case cases[] = {
        {"one", 1, false, false},
        {"ring full and beyond", Many, false, false},
        {"newest first", Many, true, false},
        {"sizes change in the ring", Many, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<uint64_t> tickets;
        std::vector<std::vector<uint8_t>> wanted;
        for (int k = 0; k < c.reads; ++k) {
            RenderTexture& rt = c.resized && k % 2 ? *wide : *small;
            wanted.push_back(Draw(rt, k));
            tickets.push_back(d.BeginRead(rt));
            ASSERT_NE(tickets.back(), 0u);
        }
        // Drawn over before anything is collected: the reads keep what was there.
        Draw(*small, 99);
        Draw(*wide, 98);
        EXPECT_EQ(d.ReadsOpen(), static_cast<size_t>(c.reads));
        for (int i = 0; i < c.reads; ++i) {
            const int k = c.reverse ? c.reads - 1 - i : i;
            std::vector<uint8_t> got;
            ASSERT_TRUE(d.FinishRead(tickets[k], got)) << "picture " << k;
            EXPECT_EQ(got, wanted[k]) << "picture " << k;
        }
        EXPECT_EQ(d.ReadsOpen(), 0u);
        std::vector<uint8_t> again;
        EXPECT_FALSE(d.FinishRead(tickets[0], again)) << "finished twice";
    }
}

TEST(ReadBack, WhatCannotBeReadGivesNoTicket) {
    if (!SharedWindow()) GTEST_SKIP() << "no GLES 3 context";
    GraphicsDevice& d = GraphicsDevice::Current();
    auto multisampled = RenderTexture::Create(8, 8, 24, RenderTextureFormat::Default, 4);
    auto depth = RenderTexture::Create(8, 8, 24, RenderTextureFormat::Depth);
    EXPECT_EQ(d.BeginRead(*multisampled), 0u);
    EXPECT_EQ(d.BeginRead(*depth), 0u);
    std::vector<uint8_t> px;
    EXPECT_FALSE(d.FinishRead(0, px));
    EXPECT_FALSE(d.FinishRead(123456789, px));
    EXPECT_TRUE(px.empty());
    EXPECT_EQ(d.ReadsOpen(), 0u);

    // Without GL there is nothing to read.
    auto gl = GraphicsDevice::Install(std::make_unique<NullDevice>());
    {
        auto rt = RenderTexture::Create(8, 8, 0);
        EXPECT_EQ(GraphicsDevice::Current().BeginRead(*rt), 0u);
        EXPECT_FALSE(GraphicsDevice::Current().FinishRead(1, px));
    }
    GraphicsDevice::Install(std::move(gl));
}

}  // namespace
}  // namespace tw::test
