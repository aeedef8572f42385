#pragma once
// The game's three shaders, registered with the engine by name at start-up.
namespace tw {

class GameShaders {
public:
    static constexpr const char* Stylized = "Tumblewick/Stylized";
    static constexpr const char* SkyGradient = "Tumblewick/SkyGradient";
    static constexpr const char* Post = "Hidden/Tumblewick/Post";
};

/// Registers the three shaders; calling it again changes nothing.
void RegisterGameShaders();

}  // namespace tw
