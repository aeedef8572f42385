// Keyboard and game-controller menus: which screens take the selection, which button each
// opens on, and the lime focus ring.
#include <string>

#include "engine/scene/Object.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/Navigator.h"
#include "game/core/GameInput.h"
#include "game/progress/SaveData.h"
#include "game/ui/UIFactory.h"
#include "game/ui/UIManager.h"

namespace tw {

namespace {

// The first active button named name under root (buttons are named after their Russian
// labels in every language).
Button* Named(const RectTransform* root, const std::string& name) {
    if (!root) return nullptr;
    std::vector<Button*> all;
    root->GetObject()->GetAllInChildren<Button>(all, false);
    for (Button* b : all)
        if (b->GetObject()->name == name && b->IsActiveAndEnabled()) return b;
    return nullptr;
}

// The first active child of root without a lock over it.
Button* FirstOpen(const RectTransform* root) {
    if (!root) return nullptr;
    for (Object* c : root->GetObject()->Children())
        if (c->ActiveSelf() && !c->FindChild("Lock"))
            if (Button* b = c->Get<Button>()) return b;
    return nullptr;
}

bool ArrowLike(PadButton b) {
    return (b >= PadButton::DpadUp && b <= PadButton::DpadRight) ||
           (b >= PadButton::StickLeft && b <= PadButton::StickDown);
}

}  // namespace

std::string UIManager::PadHelp() {
    static constexpr Tx names[InputState::Count] = {Tx::PadTuck,  Tx::PadArch, Tx::PadStraight,
                                                    Tx::PadTwist, Tx::PadGrab, Tx::PadReset};
    std::string s = Texts::Get(Tx::HelpPad);
    for (int c = 0; c < InputState::Count; ++c) {
        std::string keys;
        for (PadButton b : GameInput::pads[c]) {
            if (ArrowLike(b)) continue;  // said once below
            if (!keys.empty()) keys += '/';
            keys += Gamepad::Name(b);
        }
        if (keys.empty()) continue;
        s += keys + " " + Texts::Get(names[c]) + ", ";
    }
    s += std::string(Gamepad::Name(GameInput::PadBack)) + Texts::Get(Tx::HelpPadPause);
    return s;
}

void UIManager::BuildNav() {
    // On the root, after the safe area: the ring draws above every screen, toast and notice.
    Image* ring = UIFactory::Img("FocusRing", root, Lime, UIFactory::RoundedRing(), false);
    ring->SetType(Image::Type::Sliced);
    ring->GetObject()->SetActive(false);
    nav = root->GetObject()->Add<Navigator>();
    nav->Ring = Ref<RectTransform>(ring->Rect());
    nav->RingPadding = 10;
    // Lowest first: the menu's overlays above it. The HUD takes no part, so during play the
    // arrows and the d-pad only steer.
    for (RectTransform* s :
         {menu, mapSelect, skins, pause, results, replayScreen, tasks, settings, help})
        nav->Scopes.emplace_back(s);
    nav->Primary = [this](RectTransform* s) { return PrimaryOf(s); };
}

Button* UIManager::PrimaryOf(RectTransform* s) const {
    if (s == menu) return Named(menu, Texts::Get(Tx::Play, Lang::Ru));
    if (s == mapSelect) return FirstOpen(cardsRoot);
    if (s == pause) return Named(pause, Texts::Get(Tx::Resume, Lang::Ru));
    if (s == results)
        return resNext && resNext->IsInteractable()
                   ? resNext
                   : Named(results, Texts::Get(Tx::Again, Lang::Ru));
    if (s == replayScreen) return Named(replayScreen, Texts::Get(Tx::Close, Lang::Ru));
    if (s == tasks || s == settings) return Named(s, Texts::Get(Tx::Done, Lang::Ru));
    if (s == help) return Named(help, Texts::Get(Tx::GotIt, Lang::Ru));
    if (s == skins) {
        // The tile worn now, else the first slot tab.
        const auto& tiles = skinsContent->GetObject()->Children();
        const int worn = SaveData::GetSkin(skinSlot);
        int i = 0;
        for (Object* t : tiles) {
            if (!t->ActiveSelf()) continue;
            if (i++ == worn && !t->FindChild("Lock"))
                if (Button* b = t->Get<Button>()) return b;
        }
        return FirstOpen(skinTabs);
    }
    return nullptr;
}

}  // namespace tw
