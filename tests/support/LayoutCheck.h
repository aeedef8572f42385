#pragma once
// What a player could not read on the screen as the interface last laid it out: a label's
// drawn glyphs outside its own box, a word broken between letters, the glyphs of two labels
// on top of each other (unless one is on a dialog's panel over the other), and two buttons
// on top of each other (unless a dialog's dimmer lies between them). Reads
// the canvases' draw lists, so only what is really drawn counts (active, not faded out, not
// clipped away), in screen pixels.
#include <string>
#include <vector>

namespace tw {

struct LayoutProblem {
    /// One line: what is wrong, with the texts and where they sit in the tree.
    std::string What;
};

/// Every problem on the screen now. A label below minAlpha counts as not drawn.
std::vector<LayoutProblem> CheckLayout(float minAlpha = 0.05f);

/// The problems as lines, for a test's failure message.
std::string Describe(const std::vector<LayoutProblem>& problems);

}  // namespace tw
