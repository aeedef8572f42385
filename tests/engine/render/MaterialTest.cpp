/*
 * Checks the material and shader layer without drawing a frame. A test registers a description
 * under a name of its own, builds materials on the returned shader and looks at values, fallbacks
 * and batch keys. The registry outlives a single test, and registering a name again changes the
 * shader already there, so reusing a name would let one test affect another. The later tests hold
 * the game's own shaders to the property names listed here and check how a small texture stores
 * its pixels.
 */
#include <gtest/gtest.h>

#include "engine/render/Material.h"
#include "engine/render/ShaderLibrary.h"
#include "engine/render/Texture2D.h"
#include "game/fx/GameShaders.h"

namespace tw {
namespace {

// The last argument of _Color marks it as a per-instance value. The batch key test depends on
// that: colours may differ within a batch, while _Gloss, which lacks the mark, may not.
ShaderDesc TestShader(const char* name) {
    ShaderDesc d;
    d.Name = name;
    ShaderProperty color{"_Color", PropertyType::Color, Vec4(1), "white", true};
    // A float default sits in the first component of the vector, so GetFloat gives 0.25 until a
    // material sets its own value.
    ShaderProperty gloss{"_Gloss", PropertyType::Float, Vec4(0.25f, 0, 0, 0)};
    ShaderProperty tex{"_MainTex", PropertyType::Texture};
    d.Properties = {color, gloss, tex};
    d.Passes.push_back({"P",
                        "void main() { gl_Position = vec4(a_Position, 1.0); }",
                        "void main() { tw_FragColor = vec4(1.0); }",
                        {}});
    return d;
}

TEST(ShaderRegistry, FindsByNameAndMissingIsNull) {
    Shader* s = Shader::Register(TestShader("Test/Props"));
    EXPECT_EQ(Shader::Find("Test/Props"), s);
    EXPECT_EQ(Shader::Find("Test/NoSuchShader"), nullptr);
    EXPECT_EQ(Shader::Find(""), nullptr);
    ASSERT_NE(Shader::Fallback(), nullptr);
    EXPECT_NE(Shader::Find(ShaderLibrary::SpriteShader), nullptr);

    // Registering again updates in place: materials keep pointing at the live shader.
    Material m(s);
    // The version is read after the material exists, so the checks below show that an existing
    // material sees the added property through the same shader pointer.
    uint64_t v = s->Version();
    ShaderDesc again = TestShader("Test/Props");
    again.Properties.push_back({"_Extra", PropertyType::Float});
    EXPECT_EQ(Shader::Register(again), s);
    EXPECT_GT(s->Version(), v);
    EXPECT_TRUE(m.HasProperty("_Extra"));
}

TEST(MaterialBag, HasPropertyFollowsTheShaderDeclarations) {
    Material m(Shader::Register(TestShader("Test/Props2")));
    EXPECT_TRUE(m.HasProperty("_Color"));
    EXPECT_TRUE(m.HasProperty("_Gloss"));
    EXPECT_TRUE(m.HasProperty("_MainTex"));
    EXPECT_TRUE(m.HasProperty("_MainTex_ST")) << "textures bring their tiling vector";
    EXPECT_FALSE(m.HasProperty("_Emission"));
    EXPECT_FALSE(m.HasProperty("_color")) << "names are case-sensitive";

    // Values for undeclared names are kept, just unused.
    m.SetFloat("_Undeclared", 3);
    EXPECT_FLOAT_EQ(m.GetFloat("_Undeclared"), 3);
    EXPECT_FALSE(m.HasProperty("_Undeclared"));
}

TEST(MaterialBag, ValuesDefaultsAndCopies) {
    Material m(Shader::Register(TestShader("Test/Props3")));
    EXPECT_FLOAT_EQ(m.GetFloat("_Gloss"), 0.25f) << "shader default until set";
    EXPECT_EQ(m.GetColor(), Color::White());
    m.SetColor(Color(0.1f, 0.2f, 0.3f, 0.4f));
    m.SetFloat("_Gloss", 0.7f);
    // TestShader does not declare _Dir, so this also shows that an undeclared vector survives the
    // round trip.
    m.SetVector("_Dir", Vec4(1, 2, 3, 4));
    auto tex = Texture2D::Create(4, 4);
    m.SetMainTexture(tex);
    // The scale goes into the first two components of _MainTex_ST; the last two are still 0 when
    // the vector is read back below.
    m.SetMainTextureScale({3, 11.333333f});
    EXPECT_EQ(m.GetColor(), Color(0.1f, 0.2f, 0.3f, 0.4f));
    EXPECT_FLOAT_EQ(m.GetFloat("_Gloss"), 0.7f);
    EXPECT_EQ(m.GetVector("_Dir"), Vec4(1, 2, 3, 4));
    EXPECT_EQ(m.GetTexture("_MainTex"), tex);
    EXPECT_EQ(m.GetVector("_MainTex_ST"), Vec4(3, 11.333333f, 0, 0));

    // The copy takes over the values set so far and points at the same texture object; only later
    // changes are separate.
    Material copy(m);
    copy.SetColor(Color::Black());
    EXPECT_EQ(copy.GetFloat("_Gloss"), 0.7f);
    EXPECT_EQ(copy.GetTexture("_MainTex"), tex);
    EXPECT_EQ(m.GetColor(), Color(0.1f, 0.2f, 0.3f, 0.4f)) << "the copy is independent";
}

TEST(MaterialBag, MissingShaderFallsBackAndDefaultIsShared) {
    // A null shader is a valid argument: the material takes the fallback shader, which declares
    // _Color.
    Material m(nullptr);
    EXPECT_EQ(m.GetShader(), Shader::Fallback());
    EXPECT_TRUE(m.HasProperty("_Color"));
    EXPECT_EQ(Material::Default(), Material::Default());
    EXPECT_EQ(Material::Default()->GetShader(), Shader::Fallback());
    // The default material is one shared object, so this would fail if an earlier test in the same
    // process had recoloured it.
    EXPECT_EQ(Material::Default()->GetColor(), Color::White());
}

TEST(MaterialBag, BatchKeyIgnoresOnlyPerInstanceValues) {
    Shader* s = Shader::Register(TestShader("Test/Props4"));
    Material a(s), b(s);
    a.SetColor(Color(1, 0, 0, 1));
    b.SetColor(Color(0, 0, 1, 1));
    EXPECT_EQ(a.BatchKey(), b.BatchKey()) << "colour is per instance: one batch";
    // Now b has 0.9 while a still has the default 0.25, so the keys part. Setting a to 0.9 brings
    // them together again, although one is red and the other blue.
    b.SetFloat("_Gloss", 0.9f);
    EXPECT_NE(a.BatchKey(), b.BatchKey());
    a.SetFloat("_Gloss", 0.9f);
    EXPECT_EQ(a.BatchKey(), b.BatchKey());
    a.SetMainTexture(Texture2D::Create(2, 2));
    EXPECT_NE(a.BatchKey(), b.BatchKey()) << "different textures never share a batch";
    Material c(Shader::Register(TestShader("Test/Props5")));
    // With the same gloss as b and no texture set on either, the shader is the difference left
    // that can separate the keys.
    c.SetFloat("_Gloss", 0.9f);
    EXPECT_NE(c.BatchKey(), b.BatchKey()) << "different shaders never share a batch";

    // The one per-instance property is a colour, which fills these four floats. Marking another
    // property in TestShader would mean revisiting this size.
    float values[4];
    a.WriteInstanceValues(values);
    EXPECT_EQ(Vec4(values[0], values[1], values[2], values[3]), Vec4(1, 0, 0, 1));
}

TEST(GameShaderContracts, DeclareThePropertiesTheGameSets) {
    RegisterGameShaders();
    RegisterGameShaders();  // harmless twice
    struct Case {
        const char* shader;
        std::vector<const char*> props;
    };
    const Case cases[] = {
        {GameShaders::Stylized,
         {"_Color", "_MainTex", "_MainTex_ST", "_Emission", "_Glossiness", "_Gloss", "_Rim"}},
        {GameShaders::SkyGradient,
         {"_Top", "_Horizon", "_Bottom", "_SunDir", "_SunColor", "_SunSize", "_Glow", "_Curve"}},
        {GameShaders::Post,
         {"_MainTex", "_Threshold", "_BloomTex", "_BloomTex2", "_Bloom", "_Exposure", "_Saturation",
          "_Contrast", "_Tint", "_Vignette"}},
    };
    for (const Case& c : cases) {
        Shader* s = Shader::Find(c.shader);
        // This must stop the test: a material made from null would take the fallback shader, and
        // the property checks below would then report on the wrong shader.
        ASSERT_NE(s, nullptr) << c.shader;
        Material m(s);
        for (const char* p : c.props) EXPECT_TRUE(m.HasProperty(p)) << c.shader << " " << p;
    }
    // PostProcessTest.cpp picks these passes by index, 0 to 3, so their number and order are part
    // of the contract.
    EXPECT_EQ(Shader::Find(GameShaders::Post)->PassCount(), 4);
}

TEST(Texture, PixelsRoundTripAndRejectWrongSizes) {
    auto t = Texture2D::Create(2, 2);
    // A 2 x 2 image needs 2 * 2 * 4 = 16 bytes, so 15 are refused.
    EXPECT_FALSE(t->SetPixels32(std::vector<uint8_t>(15, 0)));
    EXPECT_TRUE(t->SetPixels32({255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255, 9, 9, 9, 9}));
    EXPECT_EQ(t->GetPixel(1, 0), Color(0, 1, 0, 1)) << "row 0 is the bottom row";
    // Channels are clamped to 0..1 before storage: 2 becomes 1 and -1 becomes 0. A half has no
    // exact 8-bit value; 127/255 and 128/255 both lie about 0.002 away, hence the tolerance of
    // 0.003.
    t->SetPixel(0, 1, Color(2, -1, 0.5f, 1));
    Color c = t->GetPixel(0, 1);
    EXPECT_EQ(c.r, 1.0f);
    EXPECT_EQ(c.g, 0.0f);
    EXPECT_NEAR(c.b, 0.5f, 0.003f);
    // Taken after the pixel writes, so the increase checked below comes from Apply alone.
    uint64_t v = t->Version();
    t->Apply();
    EXPECT_GT(t->Version(), v);
}

}  // namespace
}  // namespace tw
