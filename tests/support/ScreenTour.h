#pragma once
// A walk through every screen and state of the interface a player meets, writing down each
// text drawn at each stop (its place in the tree and its exact bytes), and every score
// message the committed track scripts raise. Two builds that show the same texts give the
// same listing; a difference names the screen and the label.
#include <string>

#include "game/core/Texts.h"

namespace tw {

class GameSession;

/// Every stop's drawn texts, one "path = text" line each (line breaks written as "\n"),
/// under a "## stop" line. s is a fresh session at its first menu; its saved data is changed
/// on the way.
std::string ScreenTour(GameSession& s);

/// Each score message of track's committed script played in a fresh session of its own (no
/// other may be open), one a line,
/// then the results' texts under "## results of track N"; the game shown in lang.
std::string ScriptMessages(int track, Lang lang = Lang::Ru);

/// The drawn texts of the screens open now, in the same lines.
std::string ShownNow(GameSession& s);

/// Only the lines of one stop of a listing (without its heading), for a readable failure.
std::string TourStop(const std::string& listing, const std::string& stop);

}  // namespace tw
