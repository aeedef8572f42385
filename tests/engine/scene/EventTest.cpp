/*
 * Checks Event by letting its handlers append to a list and comparing that list after each Invoke.
 * Add returns a token, the only way to remove one handler. Most cases change the handler list
 * while it is being run.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/scene/Event.h"

namespace tw {
namespace {

TEST(EventTest, HandlersRunInOrderAndRemoveByToken) {
    Event<int, const std::string&> e;
    std::vector<std::string> got;
    auto t1 =
        e.Add([&](int n, const std::string& s) { got.push_back("1:" + s + std::to_string(n)); });
    auto t2 =
        e.Add([&](int n, const std::string& s) { got.push_back("2:" + s + std::to_string(n)); });
    EXPECT_NE(t1, t2);
    EXPECT_EQ(e.Count(), 2);
    e.Invoke(7, "x");
    EXPECT_EQ(got, (std::vector<std::string>{"1:x7", "2:x7"}));

    got.clear();
    e.Remove(t1);
    e.Remove(t1);    // twice: harmless
    e.Remove(9999);  // unknown: harmless
    e(1, "y");
    EXPECT_EQ(got, (std::vector<std::string>{"2:y1"}));
    EXPECT_EQ(e.Count(), 1);
    e.Clear();
    e(2, "z");
    EXPECT_EQ(got.size(), 1u);
    EXPECT_EQ(e.Count(), 0);
}

TEST(EventTest, ChangesDuringInvokeApplyFromTheNextInvoke) {
    Event<> e;
    std::vector<int> got;
    Event<>::Token selfToken = 0, laterToken = 0;
    // Captured by reference, because both tokens get their final values only after this lambda has
    // been created.
    selfToken = e.Add([&] {
        got.push_back(1);
        e.Remove(selfToken);               // removes itself: the rest still run
        e.Remove(laterToken);              // a later handler removed now is not called now
        e.Add([&] { got.push_back(4); });  // added now: not called now
    });
    e.Add([&] { got.push_back(2); });
    laterToken = e.Add([&] { got.push_back(3); });

    e.Invoke();
    EXPECT_EQ(got, (std::vector<int>{1, 2}));
    got.clear();
    e.Invoke();
    // Handlers 1 and 3 are gone, and the 4 added during the first round now runs after 2.
    EXPECT_EQ(got, (std::vector<int>{2, 4}));
    EXPECT_EQ(e.Count(), 2);
}

TEST(EventTest, NestedInvokeAndClearInsideAHandler) {
    Event<int> e;
    std::vector<int> got;
    e.Add([&](int depth) {
        got.push_back(depth);
        if (depth == 0) e.Invoke(1);
    });
    e.Add([&](int depth) {
        got.push_back(10 + depth);
        if (depth == 0) e.Clear();
    });
    e.Add([&](int depth) { got.push_back(20 + depth); });
    e.Invoke(0);
    // Handler one logs 0 and starts the inner round, which logs 1, 11 and 21 in full. Handler two
    // then logs 10 and clears the list, so the third never logs 20.
    EXPECT_EQ(got, (std::vector<int>{0, 1, 11, 21, 10}));
    EXPECT_EQ(e.Count(), 0);
}

TEST(EventTest, CopyIsIndependentOfTheOriginal) {
    Event<> a;
    int calls = 0;
    a.Add([&] { ++calls; });
    Event<> b = a;
    auto tb = b.Add([&] { calls += 100; });
    a.Invoke();
    EXPECT_EQ(calls, 1) << "a handler added to the copy must not reach the original";
    b.Remove(tb);
    b.Invoke();
    // Only the shared counting handler is left in b, so the total rises by 1 and not by 101.
    EXPECT_EQ(calls, 2);
    EXPECT_EQ(a.Count(), 1);
    // Tokens of the two never collide on one list.
    auto ta = a.Add([] {});
    b.Remove(ta);
    EXPECT_EQ(a.Count(), 2);
    Event<> c;
    c = a;
    c.Clear();
    EXPECT_EQ(a.Count(), 2);
}

}  // namespace
}  // namespace tw
