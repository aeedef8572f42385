/*
 * Writes the interface's texts down as plain lines, so that tests can compare them. Walk turns the
 * active part of an object tree into "path = text" lines; ScreenTour steers a session from screen
 * to screen and puts each listing under a "## name" heading, and TourStop cuts one such section
 * out again. ScriptMessages does the same for one scripted run, with its popups first and the
 * results screen after them.
 */
#include "tests/support/ScreenTour.h"

#include <functional>
#include <vector>

#include "engine/platform/Time.h"
#include "engine/scene/Object.h"
#include "engine/ui/Button.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "game/core/AppVersion.h"
#include "game/core/MapInfo.h"
#include "game/net/RemoteConfig.h"
#include "game/progress/Missions.h"
#include "game/progress/SaveData.h"
#include "game/progress/Tutorial.h"
#include "game/run/GameManager.h"
#include "game/ui/UIManager.h"
#include "tests/support/GameSession.h"

namespace tw {
namespace {

// Keeps a label with several lines on one line of the listing. TourStop depends on this, as it
// takes a line beginning with "## " for the next heading.
std::string Escaped(const std::string& s) {
    std::string out;
    for (char c : s) {
        if (c == '\n')
            out += "\\n";
        else
            out += c;
    }
    return out;
}

// Lists a parent before its children, in tree order. An inactive object ends the descent, so
// nothing below it is listed even if it is active itself.
void Walk(const Object* o, const std::string& path, std::string& out) {
    if (!o->ActiveSelf()) return;
    const std::string here = path.empty() ? o->name : path + "/" + o->name;
    if (const Text* t = o->Get<Text>()) {
        // The version label changes with every release, not with the texts.
        const std::string& text = t->GetText();
        if (!text.empty() && text != std::string("v") + AppVersion)
            out += here + " = " + Escaped(text) + "\n";
    }
    for (const Object* c : o->Children()) Walk(c, here, out);
}

// The buttons under root in tree order.
std::vector<Button*> Buttons(const RectTransform* root) {
    std::vector<Button*> all;
    root->GetObject()->GetAllInChildren<Button>(all, false);
    return all;
}

}  // namespace

// Expects a session with no progress saved, as the first two stops list a first start. It writes
// records, missions and the tutorial flag as it goes, so the order of the stops is part of the
// result.
std::string ScreenTour(GameSession& s) {
    std::string out;
    auto stop = [&](const std::string& name) {
        // The frames run before the texts are read, so a screen just opened has time to update.
        s.Frames(6, 0.1f);
        out += "## " + name + "\n";
        Walk(s.UI().Root()->GetObject(), "", out);
    };
    // Expects the button to have a Text below it; the result is used without a null check.
    auto label = [](Button* b) { return b->GetObject()->GetInChildren<Text>()->GetText(); };

    // A first start: nothing done, every track but the first locked.
    s.Game().GoToMenu();
    stop("menu, first start");
    s.Game().GoToMapSelect();
    stop("track select, first start");

    SaveData::Record(0, 1450, 3);
    SaveData::Record(1, 800, 1);
    SaveData::SetTutorialDone(true);
    const auto& missions = Missions::All();
    // Leaves mission 0 at its target but unclaimed, mission 1 claimed and mission 11 at 7, so the
    // tasks stop has different states to list. The catalogue must hold at least twelve missions.
    Missions::SetProgress(missions[0], missions[0].Target);
    Missions::SetProgress(missions[1], missions[1].Target);
    Missions::Claim(missions[1]);
    Missions::SetProgress(missions[11], 7);
    RemoteConfig::Apply(R"({"news": "N", "latestVersion": "9.9", "apkUrl": "/tw.apk"})", false);
    s.Game().GoToMenu();
    stop("menu");
    s.Game().GoToMapSelect();
    stop("track select");
    RemoteConfig::Apply("{}", false);
    s.Game().GoToMenu();
    s.UI().ShowHelp();
    stop("help");
    s.UI().CloseOverlay();
    s.UI().ShowTasks();
    stop("tasks");
    s.UI().CloseOverlay();

    s.UI().ShowSettings();
    stop("settings");
    // Every value of every setting, each once, back to where it started.
    for (Button* b : Buttons(s.UI().Screen("Settings"))) {
        // The starting label marks the end of the cycle. A button going A, B, C and back to A adds
        // lines for B and C and stops at the third click; the limit of 12 ends the loop if the
        // first label never returns.
        const std::string first = label(b);
        if (first == Texts::Get(Tx::Done)) continue;
        for (int k = 0; k < 12; ++k) {
            s.Click(RectTransform::Of(b->GetObject()));
            if (label(b) == first) break;
            out += "setting = " + label(b) + "\n";
        }
    }
    s.UI().CloseOverlay();

    s.UI().ShowSkins();
    stop("skins");
    const RectTransform* tabs = GameSession::Find(s.UI().Screen("Skins"), "Tabs");
    const int tabCount = tabs ? static_cast<int>(tabs->GetObject()->Children().size()) : 0;
    // Starts at the second tab, since the stop above lists the screen as it opens; the first
    // heading here is "skins tab 2".
    for (int k = 1; k < tabCount; ++k) {
        s.Click(RectTransform::Of(tabs->GetObject()->Children()[k]));
        stop("skins tab " + std::to_string(k + 1));
    }
    s.UI().CloseOverlay();

    s.Game().StartMap(0);
    stop("play");
    s.Game().Pause();
    stop("pause");
    // Every gravity and slow-motion label, back to the first.
    const std::vector<Button*> pauseButtons = Buttons(s.UI().Screen("Pause"));
    // The two buttons are picked by their place in tree order, so moving buttons on the pause
    // screen changes which ones are pressed.
    for (size_t i : {size_t{1}, size_t{2}}) {
        if (i >= pauseButtons.size()) break;
        Button* b = pauseButtons[i];
        const std::string first = label(b);
        for (int k = 0; k < 12; ++k) {
            s.Click(RectTransform::Of(b->GetObject()));
            if (label(b) == first) break;
            out += "pause = " + label(b) + "\n";
        }
    }
    s.Game().Resume();
    s.Game().StartMap(MapInfo::FreeIndex);
    stop("free mode");
    for (int i = 1; i < MapInfo::CampaignCount; ++i) {
        s.Game().StartMap(i);
        stop("play " + std::to_string(i));
    }

    s.Game().StartMap(MapInfo::TutorialIndex);
    stop("tutorial");
    for (int i = 0; i < Tutorial::StepCount; ++i) {
        const auto& step = Tutorial::Steps()[i];
        // The steps are shown directly, without the athlete having to complete any of them.
        s.UI().ShowTutorialStep(i, Tutorial::StepCount, step.Text, step.Highlight);
        stop("tutorial step " + std::to_string(i + 1));
    }
    s.UI().TutorialDone(0);
    stop("tutorial step done");
    s.Game().GoToMenu();

    for (const Mission& m : missions) {
        s.UI().MissionToast(m);
        s.Frames(2);
        out += "toast = " + Escaped(s.UI().ToastText()) + "\n";
    }

    // A run with a replay: each camera and each speed.
    s.Game().StartMap(0);
    s.Frame();
    ScriptPlayer script = TrackScript(0);
    const double start = Time::GameTime;
    // Plays six seconds of game time from the track's script, so that the replay has a run to
    // show.
    while (Time::GameTime - start < 6) {
        script.Feed(Time::GameTime - start);
        s.Frame();
    }
    s.Game().StartReplay();
    stop("replay");
    const RectTransform* replay = s.UI().Screen("Replay");
    const std::vector<Button*> replayButtons = Buttons(replay);
    for (size_t i : {size_t{0}, size_t{1}}) {
        // Presses a fixed four times and lists the whole screen each time, rather than watching
        // for the first label to return.
        for (int k = 0; k < 4 && i < replayButtons.size(); ++k) {
            s.Click(RectTransform::Of(replayButtons[i]->GetObject()));
            stop("replay, button " + std::to_string(i + 1) + " pressed " + std::to_string(k + 1));
        }
    }
    s.Game().StopReplay();

    s.UI().ShowResults(MapInfo::All()[2], 2350, 2, 2350, true, true, 0, "");
    stop("results, clean");
    s.UI().ShowResults(MapInfo::All()[3], 900, 1, 1200, false, false, 2, "X");
    stop("results, two falls");
    s.UI().Notice("N");
    stop("notice");

    return out;
}

// Runs no frames and writes no heading, so the caller must already have let the screen settle.
std::string ShownNow(GameSession& s) {
    std::string out;
    Walk(s.UI().Root()->GetObject(), "", out);
    return out;
}

std::string ScriptMessages(int track, Lang lang) {
    GameSession s(1280, 720);
    if (lang != Texts::Current()) s.Game().SetLanguage(lang);
    std::string out;
    // The lambda writes to a local string by reference, so the subscription is removed before
    // returning.
    const auto token = s.Game().Score.Popup.Add(
        [&](const std::string& text, Color) { out += Escaped(text) + "\n"; });
    s.Game().StartMap(track);
    s.Frame();
    ScriptPlayer run = TrackScript(track);
    const double t0 = Time::GameTime;
    // Gives up after 45 seconds of game time, so a script that never reaches the finish cannot
    // hang the test.
    while (s.Game().State != GameState::Results && Time::GameTime - t0 < 45) {
        run.Feed(Time::GameTime - t0);
        s.Frame();
    }
    s.Frames(6, 0.1f);
    out += "## results of track " + std::to_string(track) + "\n";
    Walk(s.UI().Screen("Results")->GetObject(), "", out);
    s.Game().Score.Popup.Remove(token);
    return out;
}

std::string TourStop(const std::string& listing, const std::string& stop) {
    // The line break is part of the search, so "menu" does not match the heading "menu, first
    // start".
    const std::string head = "## " + stop + "\n";
    const size_t at = listing.find(head);
    if (at == std::string::npos) return {};
    const size_t from = at + head.size();
    const size_t end = listing.find("\n## ", from);
    // The + 1 keeps the section's last line break. In "## menu\nA = x\n## help\n" the text starts
    // at 8 and the next heading's break is at 13, so 6 characters come back: "A = x\n".
    return listing.substr(from, end == std::string::npos ? std::string::npos : end + 1 - from);
}

}  // namespace tw
