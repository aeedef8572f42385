// The blob shadow: the quad it makes, where it lies, how it shrinks with height, and what the
// ray looks past.
#include <gtest/gtest.h>

#include <optional>

#include "engine/physics/Collider.h"
#include "engine/render/Material.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/Texture2D.h"
#include "game/athlete/BlobShadow.h"
#include "game/fx/Fx.h"
#include "tests/support/PhysicsFixture.h"

namespace tw {
namespace {

// Marks an athlete's body, as the athlete's body-part component does.
class AthleteMark : public Component {};

class BlobShadowTest : public PhysicsFixture {
protected:
    BlobShadowTest() {
        root = GetScene().Create("Tumblewick");
        shadow = root->Add<BlobShadow>();
        shadow->Target = [this]() { return view; };
        shadow->IsAthletePart = [](const Collider& c) {
            return c.GetObject()->GetInParent<AthleteMark>() != nullptr;
        };
    }
    Object* Quad() const { return shadow->Quad(); }
    bool Shown() const { return Quad() && Quad()->ActiveSelf(); }

    Object* root = nullptr;
    BlobShadow* shadow = nullptr;
    std::optional<Vec3> view;
};

TEST_F(BlobShadowTest, StartsAsAHiddenDarkSoftQuad) {
    Object* q = Quad();
    ASSERT_NE(q, nullptr);
    EXPECT_EQ(q->name, "BlobShadow");
    EXPECT_EQ(q->Parent(), root);
    EXPECT_FALSE(q->ActiveSelf());
    EXPECT_TRUE(q->GetAll<Collider>().empty());
    auto* r = q->Get<MeshRenderer>();
    ASSERT_NE(r, nullptr);
    EXPECT_FALSE(r->CastShadows);
    EXPECT_FALSE(r->ReceiveShadows);
    auto mat = r->SharedMaterial();
    ASSERT_TRUE(Fx::ParticleMat());
    EXPECT_NE(mat, Fx::ParticleMat()) << "a copy: the shared particle material keeps its tint";
    EXPECT_EQ(mat->GetShader(), Fx::ParticleMat()->GetShader());
    EXPECT_EQ(mat->GetTexture("_MainTex"), std::static_pointer_cast<Texture>(Fx::SoftDot()));
    Color c = mat->GetColor();
    EXPECT_EQ(c, BlobShadow::Tint);
    EXPECT_EQ(Fx::ParticleMat()->GetColor(), Color::White());

    Step();  // no athlete yet
    EXPECT_FALSE(Shown());
}

TEST_F(BlobShadowTest, LiesFlatUnderTheAthleteAndShrinksWithHeight) {
    Floor(0.5f);
    struct Case {
        float Height;  // of the view position above the floor's top
        float Size;
    };
    // The ray starts 0.2 above the view position: size 1.1 up to 1.2 m of ray, 0.4 from 9.2.
    for (Case c : {Case{0.6f, 1.1f}, Case{1.0f, 1.1f}, Case{1.09f, 1.1f - 0.7f * 0.01125f},
                   Case{5.2f, 1.1f - 0.7f * 0.525f}, Case{9.0f, 0.4f}, Case{25.0f, 0.4f}}) {
        SCOPED_TRACE(c.Height);
        view = Vec3(2.5f, 0.5f + c.Height, 0.3f);
        Step();
        ASSERT_TRUE(Shown());
        Object* q = Quad();
        EXPECT_NEAR(q->Position().x, 2.5f, 1e-4f);
        EXPECT_NEAR(q->Position().y, 0.52f, 1e-3f);
        EXPECT_NEAR(q->Position().z, 0.0f, 1e-6f);
        // The quad's face (-z) turned up.
        Vec3 face = q->Rotation() * Vec3(0, 0, -1);
        EXPECT_NEAR(face.y, 1.0f, 1e-5f);
        EXPECT_NEAR(q->LocalScale().x, c.Size, 1e-4f);
        EXPECT_NEAR(q->LocalScale().y, 0.8f * c.Size, 1e-4f);
        EXPECT_NEAR(q->LocalScale().z, 1.0f, 1e-6f);
    }
    // Beyond the ray's 30 m there is no ground.
    view = Vec3(2.5f, 0.5f + 29.9f, 0);
    Step();
    EXPECT_FALSE(Shown());
    // Back in reach, then the athlete goes (a crash, a respawn): hidden.
    view = Vec3(0, 1.6f, 0);
    Step();
    EXPECT_TRUE(Shown());
    view.reset();
    Step();
    EXPECT_FALSE(Shown());
}

TEST_F(BlobShadowTest, LooksPastTheAthletesOwnBody) {
    Floor(0.0f);
    // A limb of the athlete straight under the torso, and a plank that is not the athlete's.
    Object* athlete = GetScene().Create("Player");
    athlete->Add<AthleteMark>();
    Object* shin = StaticBox("Shin0", {0, 0.5f, 0}, {0.2f, 0.4f, 0.2f});
    shin->SetParent(athlete);
    view = Vec3(0, 1.0f, 0);
    Step();
    ASSERT_TRUE(Shown());
    EXPECT_NEAR(Quad()->Position().y, 0.02f, 1e-3f) << "on the floor, through the shin";
    EXPECT_NEAR(Quad()->LocalScale().x, 1.1f, 1e-4f) << "sized by the distance to the floor";

    StaticBox("Plank", {0, 0.15f, 0}, {2, 0.1f, 1});
    Step();
    EXPECT_NEAR(Quad()->Position().y, 0.22f, 1e-3f) << "the nearest thing that is not the athlete";

    // Only the athlete beneath: nothing to lie on.
    GetScene().DestroyImmediate(GetScene().Find("Plank"));
    for (Object* o : GetScene().Roots())
        if (o->name == "Floor") GetScene().DestroyImmediate(o);
    Step();
    EXPECT_FALSE(Shown());
}

}  // namespace
}  // namespace tw
