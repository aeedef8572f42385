#pragma once

namespace tw {

class GameManager;

/// Start-up, once the scene exists: the root object "Tumblewick" with the game manager.
class Bootstrap {
public:
    /// Creates the root unless a game manager already exists; returns the one in charge.
    static GameManager* Init();
};

}  // namespace tw
