/*
 * Parses the text of an input script into time-ordered steps and plays them back through
 * GameInput::UiPress. Parsing is all or nothing: the first bad line clears the steps gathered so
 * far and leaves its error. Playback walks the sorted list with an index that moves forward only,
 * so it relies on that order. Between calls the player remembers which controls are held and which
 * presses are still to be lifted.
 */
#include "app/Script.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <sstream>

#include "game/core/GameInput.h"

namespace tw {

namespace {

struct Named {
    const char* name;
    Ctl ctl;
};
constexpr Named Controls[] = {{"tuck", Ctl::Tuck},         {"arch", Ctl::Arch},
                              {"straight", Ctl::Straight}, {"twist", Ctl::Twist},
                              {"grab", Ctl::Grab},         {"reset", Ctl::Reset}};

// Echoed in the one-line error: control characters would break the line.
std::string Printable(std::string s) {
    if (s.size() > 40) s = s.substr(0, 40) + "...";
    for (char& c : s)
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) c = '?';
    return s;
}

}  // namespace

ScriptParse ParseScript(const std::string& text) {
    ScriptParse r;
    std::istringstream in(text);
    std::string line;
    int number = 0;
    auto fail = [&](const std::string& why) {
        r.Steps.clear();
        r.Error = "line " + std::to_string(number) + ": " + why;
        return r;
    };
    while (std::getline(in, line)) {
        ++number;
        // The comment is cut before the split, so a line holding nothing else has no words and is
        // skipped, though it still counts in number.
        if (size_t hash = line.find('#'); hash != std::string::npos) line.resize(hash);
        std::istringstream words(line);
        std::vector<std::string> w;
        for (std::string s; words >> s;) w.push_back(s);
        if (w.empty()) continue;
        if (w.size() != 3)
            return fail("expected 'TIME press|hold|release CONTROL', got '" + Printable(line) +
                        "'");

        errno = 0;
        char* end = nullptr;
        double t = std::strtod(w[0].c_str(), &end);
        // Words from the stream are not empty, so strtod needs no check for that; "1.5s" fails
        // because end stops at the s.
        if (errno != 0 || *end != '\0' || !std::isfinite(t) || t < 0 || t > 1e6)
            return fail("bad time '" + Printable(w[0]) + "' (seconds, 0 or more)");

        ScriptStep step;
        step.Time = t;
        step.Line = number;
        if (w[1] == "press")
            step.Act = ScriptStep::Action::Press;
        else if (w[1] == "hold")
            step.Act = ScriptStep::Action::Hold;
        else if (w[1] == "release")
            step.Act = ScriptStep::Action::Release;
        else
            return fail("unknown action '" + Printable(w[1]) + "' (press, hold or release)");

        auto it = std::find_if(std::begin(Controls), std::end(Controls),
                               [&](const Named& n) { return w[2] == n.name; });
        if (it == std::end(Controls))
            return fail("unknown control '" + Printable(w[2]) +
                        "' (tuck, arch, straight, twist, grab or reset)");
        step.Control = it->ctl;
        r.Steps.push_back(step);
    }
    // Steps may be written in any time order; a hold and a release both at 2 stay as written,
    // which decides how the control ends up.
    std::stable_sort(r.Steps.begin(), r.Steps.end(),
                     [](const ScriptStep& a, const ScriptStep& b) { return a.Time < b.Time; });
    return r;
}

void ScriptPlayer::Feed(double runTime) {
    // The last call's presses go up before new steps apply, so a press due now on the same control
    // goes down again instead of being lifted at once.
    for (Ctl c : lift) GameInput::UiPress(c, false);
    lift.clear();
    // Drops every copy, as two presses of one control in one call list it twice. Without this, a
    // hold right after a press would be lifted at the next call.
    auto unlift = [&](Ctl c) { lift.erase(std::remove(lift.begin(), lift.end(), c), lift.end()); };
    // A tiny tolerance: frame times add up in floating point.
    while (next < steps.size() && steps[next].Time <= runTime + 1e-6) {
        const ScriptStep& s = steps[next++];
        bool& h = held[static_cast<size_t>(InputState::Index(s.Control))];
        switch (s.Act) {
            case ScriptStep::Action::Press:
                // A held button cannot go down again: the hold goes on.
                if (h) break;
                GameInput::UiPress(s.Control, true);
                lift.push_back(s.Control);
                break;
            case ScriptStep::Action::Hold:
                h = true;
                GameInput::UiPress(s.Control, true);
                unlift(s.Control);
                break;
            case ScriptStep::Action::Release:
                h = false;
                GameInput::UiPress(s.Control, false);
                unlift(s.Control);
                break;
        }
    }
}

}  // namespace tw
