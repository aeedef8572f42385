#pragma once
// Every particle effect and trail of the game is made here; there are no effect assets. One
// soft dot texture and two sprite materials are made on first use and shared by all effects
// for the life of the process.
//
// Bursts own themselves: they play at once and their object is destroyed life + 0.5 s later.
// Ambient emitters, trails and trail sparks belong to the object they are attached to.
// Without the sprite shader, bursts, ambient emitters and trail sparks are skipped (null) and
// trails draw with the default material; nothing fails.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/render/ShaderLibrary.h"
#include "engine/scene/Math.h"

namespace tw {

class Material;
class Object;
class ParticleSystem;
class Shader;
class Texture2D;
class TrailRenderer;

class Fx {
public:
    static constexpr int SoftDotSize = 64;
    static constexpr int AmbientMaxParticles = 1500;
    static constexpr int TrailSparksMaxParticles = 200;
    static constexpr int MaxTrailColors = 8;

    /// The shader effects draw with, looked up by this name each time (the engine's built-in
    /// unlit, alpha-blended, vertex-coloured sprite shader).
    static inline std::string SpriteShaderName = ShaderLibrary::SpriteShader;

    /// 64 x 64 white disc whose alpha falls smoothly from the centre to 0 at the edge.
    static std::shared_ptr<Texture2D> SoftDot();
    /// Null when the platform has no sprite shader.
    static Shader* SpriteShader();
    /// Sprite material with SoftDot; null while there is no sprite shader.
    static std::shared_ptr<Material> ParticleMat();
    /// Sprite material without a texture; null while there is no sprite shader.
    static std::shared_ptr<Material> TrailMat();

    /// One-shot burst at world position pos: a cone of half-angle 35 degrees and radius
    /// spread along dir when given, else a sphere of radius spread. Particles stay in the
    /// world when parent moves. Null without the sprite shader or a scene.
    static ParticleSystem* Burst(Vec3 pos, Color color, int count, float speed, float size,
                                 float life, float gravity, float spread, Object* parent = nullptr,
                                 std::optional<Vec3> dir = std::nullopt);
    /// Landing and crash dust: the colour at alpha 0.7, whatever alpha it had.
    static void Dust(Vec3 pos, Color c);
    static void Sparks(Vec3 pos, Color c);
    static void Splash(Vec3 pos);
    /// Five bursts of 25, one per confetti colour, 1 m above pos.
    static void Confetti(Vec3 pos);

    /// Looping emitter filling a box of size box centred on center, already full when it
    /// starts; particles set off along dir at speed. The caller owns it (it goes with parent).
    static ParticleSystem* Ambient(Object* parent, Vec3 center, Vec3 box, Color c, float rate,
                                   float size, float speed, float gravity, float life,
                                   Vec3 dir = Vec3(0, 0, 1));

    /// Thin fading trail on a new child of parent at localPos; not emitting yet.
    static TrailRenderer* Trail(Object* parent, Vec3 localPos, Color c);
    /// Trail through the first eight colours, evenly spaced; not emitting yet.
    static TrailRenderer* Trail(Object* parent, Vec3 localPos, const std::vector<Color>& colors,
                                float width, float time);
    /// Spark emitter following parent at localPos, playing with its emission off.
    static ParticleSystem* TrailSparks(Object* parent, Vec3 localPos,
                                       const std::vector<Color>& colors);

    /// A short device vibration when the saved vibration setting is on.
    static void Vibrate();

private:
    static ParticleSystem* Make(const std::string& name, Object* parent, Vec3 pos);

    static inline std::shared_ptr<Texture2D> softDot;
    static inline std::shared_ptr<Material> particleMat;
    static inline std::shared_ptr<Material> trailMat;
};

}  // namespace tw
