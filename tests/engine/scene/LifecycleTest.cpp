/*
 * Pins down the order of component callbacks and the moment at which objects and components
 * disappear. Each Probe appends its name and the callback to a shared log; Make attaches one,
 * Frame runs a single step and Take hands the log over and empties it, so a comparison covers just
 * what happened since the last Take. To act in the middle of a pass, a test sets one of the
 * probe's hooks. The order expected of a frame is starts, fixed updates, updates, late updates,
 * Render, after-render calls and last the deferred destroys.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/Loop.h"
#include "engine/platform/Time.h"
#include "engine/scene/Scene.h"

namespace tw {
namespace {

using Log = std::vector<std::string>;

// Writes every callback into a shared log; hooks let a test act from inside a callback.
class Probe : public Component {
public:
    // Holds the log by reference, so the log must outlive the probe, including its OnDestroy.
    Probe(Log& l, std::string n) : log(l), name(std::move(n)) {}
    // An empty hook is skipped. A set one runs after the callback has been logged, so whatever it
    // causes appears later in the log.
    std::function<void(Probe&)> onStart, onUpdate, onFixed, onLate, onDisable, onDestroy;

    void Awake() override { Note("Awake"); }
    void OnEnable() override { Note("OnEnable"); }
    void OnDisable() override {
        Note("OnDisable");
        // The hook is the last thing each callback does, and no member is touched after it,
        // because a hook may destroy the probe or its object.
        if (onDisable) onDisable(*this);
    }
    void Start() override {
        Note("Start");
        if (onStart) onStart(*this);
    }
    void FixedUpdate() override {
        Note("FixedUpdate");
        if (onFixed) onFixed(*this);
    }
    void Update() override {
        Note("Update");
        if (onUpdate) onUpdate(*this);
    }
    void LateUpdate() override {
        Note("LateUpdate");
        if (onLate) onLate(*this);
    }
    void OnAfterRender() override { Note("OnAfterRender"); }
    void OnDestroy() override {
        Note("OnDestroy");
        if (onDestroy) onDestroy(*this);
    }

    Log& log;
    std::string name;

private:
    void Note(const char* what) { log.push_back(name + "." + what); }
};

class LifecycleTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Equal to the time passed by Frame(), so each such frame holds one fixed step.
        Time::FixedDeltaTime = 0.02f;
        // Puts a marker in the log where drawing happens, which shows the callbacks on either side
        // of it.
        loop.Render = [this] { log.push_back("Render"); };
    }
    // On an active object, Awake and OnEnable have already been logged when this returns; Start
    // waits for a frame. The object owns the probe.
    Probe* Make(Object* o, const std::string& n) { return o->Add<Probe>(log, n); }
    // One frame of exactly one fixed step.
    void Frame() { loop.Frame(0.02f); }
    Log Take() { return std::exchange(log, {}); }

    Log log;  // outlives the loop: teardown callbacks still write to it
    Loop loop;
    // Bound to the loop's own scene, so it must be declared after loop.
    Scene& scene = loop.GetScene();
};

TEST_F(LifecycleTest, CallbacksRunPhaseByPhaseInCreationOrder) {
    Object* first = scene.Create("first");
    Object* second = scene.Create("second");
    Make(first, "A");
    Make(second, "B");
    Make(first, "C");  // later than B although on the first object
    EXPECT_EQ(Take(),
              (Log{"A.Awake", "A.OnEnable", "B.Awake", "B.OnEnable", "C.Awake", "C.OnEnable"}));

    Frame();
    EXPECT_EQ(Take(), (Log{"A.Start", "B.Start", "C.Start",                    //
                           "A.FixedUpdate", "B.FixedUpdate", "C.FixedUpdate",  //
                           "A.Update", "B.Update", "C.Update",                 //
                           "A.LateUpdate", "B.LateUpdate", "C.LateUpdate",     //
                           "Render",                                           //
                           "A.OnAfterRender", "B.OnAfterRender", "C.OnAfterRender"}));
    // Start runs once; a frame without a fixed step has no FixedUpdate.
    loop.Frame(0.005f);
    EXPECT_EQ(Take(), (Log{"A.Update", "B.Update", "C.Update", "A.LateUpdate", "B.LateUpdate",
                           "C.LateUpdate", "Render", "A.OnAfterRender", "B.OnAfterRender",
                           "C.OnAfterRender"}));
}

TEST_F(LifecycleTest, CreationOrderSurvivesManyDestroysAndNewcomers) {
    // Removals leave holes that are squeezed out later; whatever was destroyed and whenever,
    // the survivors and the newcomers keep running in creation order, and a component
    // destroyed during a pass by an earlier one is not called.
    std::vector<Object*> objs;
    for (int i = 0; i < 40; ++i) {
        objs.push_back(scene.Create("o"));
        Make(objs.back(), std::to_string(i));
    }
    Frame();
    // Three groups by remainder: 0, 3, ... 39 go at once, 1, 4, ... 37 lose their component at the
    // end of the frame, and 2, 5, ... 38 stay.
    for (int i = 0; i < 40; i += 3) scene.DestroyImmediate(objs[static_cast<size_t>(i)]);
    for (int i = 1; i < 40; i += 3)
        scene.Destroy(objs[static_cast<size_t>(i)]->Components()[0].get());
    Frame();  // the deferred ones still update in this frame, then go
    Make(scene.Create("late"), "40");
    // The cast relies on the Probe being the object's only component. Object 2 runs before object
    // 5, so 5 vanishes before its turn in the same pass.
    auto* killer = static_cast<Probe*>(objs[2]->Components()[0].get());
    killer->onUpdate = [&](Probe&) { scene.DestroyImmediate(objs[5]); };
    Take();
    loop.Frame(0.005f);
    Log updates;
    for (const std::string& e : Take())
        if (e.ends_with(".Update")) updates.push_back(e);
    // Of the 13 survivors 2, 5, ... 38, number 5 is left out and the newcomer 40 is added, which
    // makes 13 again.
    Log want;
    for (int i = 2; i < 40; i += 3)
        if (i != 5) want.push_back(std::to_string(i) + ".Update");
    want.push_back("40.Update");
    EXPECT_EQ(updates, want);
    EXPECT_EQ(scene.FindAll<Probe>().size(), want.size());
}

TEST_F(LifecycleTest, StartOfEveryNewComponentRunsBeforeAnyoneUsesIt) {
    // A's fixed update reads what B prepares in its Start, though A is older.
    Object* o = scene.Create("o");
    Probe* a = Make(o, "A");
    Probe* b = Make(o, "B");
    bool ready = false, seenReady = false;
    b->onStart = [&](Probe&) { ready = true; };
    // A is older, so its fixed update comes before B's. It can see ready only if both Starts ran
    // before the first fixed update.
    a->onFixed = [&](Probe&) { seenReady = ready; };
    Frame();
    EXPECT_TRUE(seenReady);
}

TEST_F(LifecycleTest, ComponentAddedDuringAPassJoinsTheNextFrame) {
    Object* o = scene.Create("o");
    Probe* a = Make(o, "A");
    Make(o, "B");
    Take();
    bool added = false;
    a->onUpdate = [&](Probe& self) {
        // The flag keeps the hook from adding another N in later frames.
        if (!added) Make(self.GetObject(), "N");
        added = true;
    };
    Frame();
    // N wakes and is enabled inside Add, in the middle of the update pass, but gets no Update or
    // LateUpdate in this frame because it has not started.
    EXPECT_EQ(Take(), (Log{"A.Start", "B.Start", "A.FixedUpdate", "B.FixedUpdate", "A.Update",
                           "N.Awake", "N.OnEnable", "B.Update", "A.LateUpdate", "B.LateUpdate",
                           "Render", "A.OnAfterRender", "B.OnAfterRender"}));
    Frame();
    Log next = Take();
    // ASSERT, because the next lines index into the log.
    ASSERT_GE(next.size(), 4u);
    EXPECT_EQ((Log{next[0], next[1], next[2]}), (Log{"N.Start", "A.FixedUpdate", "B.FixedUpdate"}));
    EXPECT_EQ(std::count(next.begin(), next.end(), "N.Update"), 1);
}

TEST_F(LifecycleTest, DeactivatingAParentDisablesTheSubtree) {
    Object* parent = scene.Create("parent");
    Object* child = scene.Create("child", parent);
    Object* grandchild = scene.Create("grandchild", child);
    Make(parent, "P");
    Make(child, "C");
    Make(grandchild, "G");
    Take();

    parent->SetActive(false);
    // Parents come before their children, both here and when they are enabled again below.
    EXPECT_EQ(Take(), (Log{"P.OnDisable", "C.OnDisable", "G.OnDisable"}));
    EXPECT_FALSE(grandchild->ActiveInHierarchy());
    // Turning the parent off leaves the grandchild's own flag alone; only the result along the
    // hierarchy changes.
    EXPECT_TRUE(grandchild->ActiveSelf());
    Frame();
    EXPECT_EQ(Take(), (Log{"Render"})) << "inactive components get no callbacks";

    // A child switched off on its own stays off when the parent comes back.
    child->SetActive(false);
    // The child was already inactive through its parent, so its own switch changes no state and
    // calls nothing.
    EXPECT_TRUE(Take().empty());
    parent->SetActive(true);
    EXPECT_EQ(Take(), (Log{"P.OnEnable"}));
    child->SetActive(true);
    EXPECT_EQ(Take(), (Log{"C.OnEnable", "G.OnEnable"}));
    EXPECT_TRUE(grandchild->ActiveInHierarchy());
}

TEST_F(LifecycleTest, InactiveObjectAwakesAtOnceAndEnablesOnActivation) {
    Object* parent = scene.Create("parent");
    parent->SetActive(false);
    Object* child = scene.Create("child", parent);
    EXPECT_FALSE(child->ActiveInHierarchy());
    Probe* p = Make(child, "C");
    // Awake does not wait for activation; OnEnable and Start do.
    EXPECT_EQ(Take(), (Log{"C.Awake"}));
    EXPECT_FALSE(p->IsActiveAndEnabled());

    // Moving the child under an active root enables it.
    child->SetParent(nullptr);
    EXPECT_EQ(Take(), (Log{"C.OnEnable"}));
    Frame();
    EXPECT_EQ(Take().front(), "C.Start");
    // Disabling just the component.
    p->SetEnabled(false);
    EXPECT_EQ(Take(), (Log{"C.OnDisable"}));
    p->SetEnabled(true);
    EXPECT_EQ(Take(), (Log{"C.OnEnable"}));
}

TEST_F(LifecycleTest, WaitingComponentsStartInCreationOrderOnceActive) {
    // Components of inactive objects wait to start through any number of frames. Activated
    // in any order, they start in creation order in the next pass; a Start may destroy a
    // waiting component (it never starts) or add one (it starts in the pass after).
    Object* a = scene.Create("a");
    Object* b = scene.Create("b");
    Object* c = scene.Create("c");
    Object* d = scene.Create("d");
    for (Object* o : {a, b, c, d}) o->SetActive(false);
    Make(a, "A");
    // E stays active, starts during the idle frames and later serves to wake the others from
    // within an update pass.
    Probe* early = Make(scene.Create("early"), "E");
    Probe* pb = Make(b, "B");
    Probe* pc = Make(c, "C");
    Probe* pd = Make(d, "D");
    Frame();
    Frame();
    Take();
    early->onUpdate = [&](Probe& self) {
        // Activated in reverse order, so a start order of A, B, C must come from creation and not
        // from activation.
        for (Object* o : {d, c, b, a}) o->SetActive(true);
        self.onUpdate = nullptr;
    };
    // D was created after B and is still waiting at this point, so its Start must never appear.
    pb->onStart = [&](Probe&) { scene.DestroyImmediate(pd); };
    pc->onStart = [&](Probe& self) { Make(self.GetObject(), "N"); };
    // Empties the whole log but keeps only the Start entries, so each call reports the starts
    // since the last one.
    auto starts = [&] {
        Log out;
        for (const std::string& e : Take())
            if (e.ends_with(".Start")) out.push_back(e);
        return out;
    };
    Frame();  // activated in the update pass: nothing starts before the next frame
    EXPECT_EQ(starts(), Log{});
    Frame();
    // N is added during C's Start and still starts within this frame, after those that were
    // already waiting.
    EXPECT_EQ(starts(), (Log{"A.Start", "B.Start", "C.Start", "N.Start"}));
    Frame();
    EXPECT_EQ(starts(), Log{});
}

TEST_F(LifecycleTest, DeferredDestroyKeepsTheObjectUntilTheEndOfTheFrame) {
    Object* victim = scene.Create("victim");
    Object* child = scene.Create("child", victim);
    Object* other = scene.Create("other");
    // K is created before V, so it runs first in each pass. V's Update therefore comes after the
    // request to destroy it.
    Probe* killer = Make(other, "K");
    Make(victim, "V");
    Make(child, "W");
    // These handles turn null when their target goes, so they can be tested after the frame, when
    // the raw pointers may no longer be followed.
    Ref<Object> victimRef = victim, childRef = child;
    Ref<Probe> probeRef = victim->Get<Probe>();
    const size_t before = scene.ObjectCount();
    Frame();
    Take();

    killer->onUpdate = [&](Probe&) {
        scene.Destroy(victim);
        // Within the same callback the victim is still reachable through its handle and by name,
        // because Destroy only queues it.
        EXPECT_TRUE(victimRef);
        EXPECT_EQ(scene.Find("victim"), victim);
    };
    Frame();
    EXPECT_EQ(Take(), (Log{"K.FixedUpdate", "V.FixedUpdate", "W.FixedUpdate", "K.Update",
                           "V.Update", "W.Update", "K.LateUpdate", "V.LateUpdate", "W.LateUpdate",
                           "Render", "K.OnAfterRender", "V.OnAfterRender", "W.OnAfterRender",
                           "V.OnDisable", "W.OnDisable", "V.OnDestroy", "W.OnDestroy"}))
        << "still updated in its last frame; children go too, disabled before destroyed";
    EXPECT_FALSE(victimRef);
    EXPECT_FALSE(childRef);
    EXPECT_FALSE(probeRef);
    EXPECT_EQ(victimRef.Get(), nullptr);
    // The victim and its child are gone; only the object holding K remains of the three.
    EXPECT_EQ(scene.ObjectCount(), before - 2);
    EXPECT_EQ(scene.Find("victim"), nullptr);
    EXPECT_EQ(other->Children().size(), 0u);
}

TEST_F(LifecycleTest, DestroyingAChildDetachesItFromItsParent) {
    Object* parent = scene.Create("parent");
    Object* child = scene.Create("child", parent);
    Make(child, "C");
    Take();
    scene.DestroyImmediate(child);
    EXPECT_EQ(Take(), (Log{"C.OnDisable", "C.OnDestroy"}));
    // The parent must drop its pointer to the child as well, or walking its children would reach a
    // destroyed object.
    EXPECT_TRUE(parent->Children().empty());
    EXPECT_EQ(parent->FindChild("child"), nullptr);
}

TEST_F(LifecycleTest, DestroyImmediateDuringAPassSkipsTheVictim) {
    Object* a = scene.Create("a");
    Object* b = scene.Create("b");
    Probe* pa = Make(a, "A");
    Make(b, "B");
    Frame();
    Take();
    pa->onUpdate = [&](Probe&) { scene.DestroyImmediate(b); };
    Frame();
    // B's OnDisable and OnDestroy fall inside A's Update. B had its fixed update earlier in the
    // frame but is not updated any more.
    EXPECT_EQ(Take(), (Log{"A.FixedUpdate", "B.FixedUpdate", "A.Update", "B.OnDisable",
                           "B.OnDestroy", "A.LateUpdate", "Render", "A.OnAfterRender"}));
}

TEST_F(LifecycleTest, ComponentMayDestroyItsOwnObjectFromAnyCallback) {
    // The object vanishes while its component's callback is still on the stack.
    for (const char* when : {"Start", "Update", "FixedUpdate", "LateUpdate"}) {
        SCOPED_TRACE(when);
        Object* o = scene.Create("o");
        Probe* p = Make(o, "P");
        Probe* after = Make(scene.Create("after"), "Q");
        Ref<Object> ref = o;
        // Destroys at once and not at the end of the frame, so the loop must cope with losing the
        // component it is calling.
        auto kill = [&](Probe& self) { scene.DestroyImmediate(self.GetObject()); };
        std::string w = when;
        if (w == "Start") p->onStart = kill;
        if (w == "Update") p->onUpdate = kill;
        if (w == "FixedUpdate") p->onFixed = kill;
        if (w == "LateUpdate") p->onLate = kill;
        Frame();
        // The second frame shows that the destroyed probe is not visited again, while Q gets its
        // second Update.
        Frame();
        EXPECT_FALSE(ref);
        Log l = Take();
        EXPECT_EQ(std::count(l.begin(), l.end(), "P.OnDestroy"), 1);
        EXPECT_EQ(std::count(l.begin(), l.end(), "Q.Update"), 2) << "others carry on";
        // Clears Q and its log entries away, so the next round counts from an empty state.
        scene.DestroyImmediate(after->GetObject());
        Take();
    }
}

TEST_F(LifecycleTest, DestroyingFromOnDisableDuringDeactivation) {
    // parent > {a, b}; a's components: A1 destroys its whole object, and before that
    // A0 destroys its neighbour component. b must still be switched off.
    Object* parent = scene.Create("parent");
    Object* a = scene.Create("a", parent);
    Object* b = scene.Create("b", parent);
    Probe* a0 = Make(a, "A0");
    Probe* a1 = Make(a, "A1");
    Probe* a2 = Make(a, "A2");
    Probe* b0 = Make(b, "B0");
    // Destroys A1 before deactivation has reached it; A1 must still get exactly one OnDestroy.
    a0->onDisable = [&, a1](Probe&) { scene.DestroyImmediate(a1); };
    // A2 then removes object a, the one whose components are being switched off. The walk over the
    // parent's children must go on to b all the same.
    a2->onDisable = [&](Probe& self) { scene.DestroyImmediate(self.GetObject()); };
    Ref<Object> ra = a;
    Take();
    parent->SetActive(false);
    // Checked through the handle, as a and its three probes no longer exist; b and b0 may still be
    // used.
    EXPECT_FALSE(ra);
    EXPECT_FALSE(b0->IsActiveAndEnabled());
    Log l = Take();
    for (const char* n : {"A0.OnDestroy", "A1.OnDestroy", "A2.OnDestroy", "B0.OnDisable"})
        EXPECT_EQ(std::count(l.begin(), l.end(), n), 1) << n;
    EXPECT_EQ(parent->Children(), std::vector<Object*>{b});
    parent->SetActive(true);
    EXPECT_TRUE(b0->IsActiveAndEnabled());
}

TEST_F(LifecycleTest, ChildCreatedWhileItsParentIsDestroyedGoesToo) {
    Object* o = scene.Create("o");
    Probe* p = Make(o, "P");
    const size_t before = scene.ObjectCount();
    Ref<Object> late;
    p->onDestroy = [&](Probe& self) {
        // The new child is attached to an object that is already being destroyed, so it has to be
        // taken down in the same call.
        Object* debris = scene.Create("debris", self.GetObject());
        Make(debris, "D");
        late = debris;
    };
    scene.DestroyImmediate(o);
    EXPECT_FALSE(late);
    // Only o is missing from the count: debris came after the count was taken and is gone again.
    EXPECT_EQ(scene.ObjectCount(), before - 1);
    EXPECT_EQ(scene.Find("debris"), nullptr);
    Log l = Take();
    EXPECT_EQ(std::count(l.begin(), l.end(), "D.OnDestroy"), 1);
}

TEST_F(LifecycleTest, ComponentDestroyedInAwakeIsNeverEnabled) {
    // The duplicate-singleton pattern: a second instance removes itself at once.
    struct SelfRemoving : Component {
        // After this call the component may not be used, and Add must notice that and skip
        // OnEnable.
        void Awake() override { GetObject()->GetScene()->DestroyImmediate(this); }
        void OnEnable() override { ADD_FAILURE() << "enabled after destruction"; }
    };
    Object* o = scene.Create("o");
    o->Add<SelfRemoving>();
    EXPECT_EQ(o->Get<SelfRemoving>(), nullptr);
    EXPECT_TRUE(o->Components().empty());
    // Runs a frame to show that OnEnable does not arrive late either; it would record a failure.
    Frame();
}

TEST_F(LifecycleTest, DestroyingAComponentLeavesItsObject) {
    Object* o = scene.Create("o");
    Probe* a = Make(o, "A");
    Probe* b = Make(o, "B");
    Ref<Probe> ra = a;
    // A handle of the base type must follow a Probe just as well.
    Ref<Component> rb = b;
    Frame();
    Take();
    scene.Destroy(a);
    EXPECT_TRUE(ra) << "deferred";
    Frame();
    Log l = Take();
    // The last two entries of the frame are A's, so its removal comes after rendering and the
    // after-render calls.
    EXPECT_EQ(l.back(), "A.OnDestroy");
    EXPECT_EQ(l[l.size() - 2], "A.OnDisable");
    EXPECT_FALSE(ra);
    EXPECT_TRUE(rb);
    // Get returned A before, as the first match; with A gone it finds B.
    EXPECT_EQ(o->Get<Probe>(), b);
    EXPECT_TRUE(ra == nullptr);
    EXPECT_TRUE(rb == b);
    // Destroying twice, or a destroyed handle, is harmless.
    scene.Destroy(b);
    scene.Destroy(b);
    Frame();
    // Both requests were queued before the frame, yet B may be torn down only once.
    EXPECT_EQ(std::count(log.begin(), log.end(), "B.OnDestroy"), 1);
    EXPECT_TRUE(o->Components().empty());
}

TEST_F(LifecycleTest, DestroyDuringDestroyRunsUntilQuiet) {
    Object* a = scene.Create("a");
    Object* b = scene.Create("b");
    Probe* pa = Make(a, "A");
    Make(b, "B");
    // Queued while the deferred destroys are already being worked off, so the flush has to look at
    // its queue again until it is empty.
    pa->onDestroy = [&](Probe&) { scene.Destroy(b); };
    Ref<Object> rb = b;
    scene.Destroy(a);
    Frame();
    EXPECT_FALSE(rb) << "a destroy queued while flushing still happens this frame";
}

TEST_F(LifecycleTest, SceneTeardownCallsOnDestroyOnce) {
    // Declared outside the block, so it still exists when the scene's destructor makes the probes
    // write to it.
    Log teardown;
    {
        Scene s;
        // The newest scene becomes the current one; when it ends, the fixture's scene is current
        // again.
        EXPECT_EQ(Scene::Current(), &s);
        Object* a = s.Create("a");
        Object* b = s.Create("b");
        s.Create("child", a)->Add<Probe>(teardown, "C");
        Probe* pa = a->Add<Probe>(teardown, "A");
        b->Add<Probe>(teardown, "B");
        // One root taking another down with it while the scene is torn down.
        pa->onDestroy = [&s, b](Probe&) { s.DestroyImmediate(b); };
        // Drops the Awake and OnEnable entries, so that the log holds only what the teardown does.
        teardown.clear();
    }
    EXPECT_EQ(Scene::Current(), &scene);
    for (const char* n : {"A.OnDestroy", "B.OnDestroy", "C.OnDestroy"})
        EXPECT_EQ(std::count(teardown.begin(), teardown.end(), n), 1) << n;
}

// Uses no fixture, whose own scene would otherwise remain current and the final null could not be
// reached.
TEST(SceneCurrentTest, DestroyedOutOfOrderLeavesNoDanglingCurrent) {
    auto first = std::make_unique<Scene>();
    auto second = std::make_unique<Scene>();
    EXPECT_EQ(Scene::Current(), second.get());
    first.reset();
    // Destroying the older scene must leave the newer one current.
    EXPECT_EQ(Scene::Current(), second.get());
    second.reset();
    EXPECT_EQ(Scene::Current(), nullptr);

    auto l1 = std::make_unique<Loop>();
    auto l2 = std::make_unique<Loop>();
    l1.reset();
    EXPECT_EQ(Loop::Current(), l2.get());
    // Each Loop brings its own scene, so both current pointers have to survive the loss of the
    // older loop together.
    EXPECT_EQ(Scene::Current(), &l2->GetScene());
    l2.reset();
    EXPECT_EQ(Loop::Current(), nullptr);
    EXPECT_EQ(Scene::Current(), nullptr);
}

TEST_F(LifecycleTest, RootsAndFindFollowCreationOrderWhateverWasDestroyed) {
    Object* first = scene.Create("dup");
    Object* a = scene.Create("a");
    Object* b = scene.Create("b");
    Object* second = scene.Create("dup");
    Object* nested = scene.Create("deep", a);
    scene.Create("deep", b);
    scene.DestroyImmediate(first);
    // Creation order holds after the first root is gone; the vacated place is not filled by moving
    // a later root forward.
    EXPECT_EQ(scene.Roots(), (std::vector<Object*>{a, b, second}));
    EXPECT_EQ(scene.Find("dup"), second);
    // Depth-first: the first root's subtree before the next root.
    EXPECT_EQ(scene.Find("deep"), nested);
    Object* third = scene.Create("dup");
    scene.DestroyImmediate(a);
    // The new root goes to the end although an earlier place had become free, so Find still meets
    // second before third.
    EXPECT_EQ(scene.Roots(), (std::vector<Object*>{b, second, third}));
    EXPECT_EQ(scene.Find("dup"), second);
}

TEST_F(LifecycleTest, FindAndQueries) {
    Object* root = scene.Create("root");
    Object* child = scene.Create("child", root);
    Probe* p = Make(child, "C");
    EXPECT_EQ(scene.Find("child"), child);
    EXPECT_EQ(root->FindChild("child"), child);
    EXPECT_EQ(child->Root(), root);
    EXPECT_EQ(root->GetInChildren<Probe>(), p);
    // The probe sits on child itself, so the search upward begins with the object it is called on.
    EXPECT_EQ(child->GetInParent<Probe>(), p);
    EXPECT_EQ(scene.FindAll<Probe>(), std::vector<Probe*>{p});
    child->SetActive(false);
    // With the child switched off, the queries pass over it unless they are told to include
    // inactive objects.
    EXPECT_EQ(root->GetInChildren<Probe>(false), nullptr);
    EXPECT_TRUE(scene.FindAll<Probe>().empty());
    EXPECT_EQ(scene.FindAll<Probe>(true), std::vector<Probe*>{p});
    EXPECT_EQ(p->Get<Probe>(), p);
}

}  // namespace
}  // namespace tw
