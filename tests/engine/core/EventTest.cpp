/*
 * Exercises Event: the order listeners run in, removal by id, binding to an owner, and changes
 * made during an invocation. A listener tied to an owner lasts as long as that owner, and a
 * destroyed object lasts until the frame ends, so the tests run a frame between Destroy and the
 * check that the listener is gone. StoredCount and ListenerCount show whether dead entries were
 * dropped.
 */
#include "TestEngine.h"

#include "engine/core/Event.h"

#include <gtest/gtest.h>

namespace kt {
namespace {

class Events : public ::testing::Test {
protected:
    Engine engine{test::Options()};
};

TEST_F(Events, ListenersRunInOrderUntilRemoved) {
    Event<int, const std::string&> event;
    std::vector<std::string> heard;
    const ListenerId first = event.AddListener(
        [&](int n, const std::string& s) { heard.push_back("1:" + s + std::to_string(n)); });
    event.AddListener([&](int n, const std::string& s) { heard.push_back("2:" + s + std::to_string(n)); });
    event.Invoke(7, "x");
    event.RemoveListener(first);
    event.Invoke(8, "y");
    EXPECT_EQ(heard, (std::vector<std::string>{"1:x7", "2:x7", "2:y8"}));
}

TEST_F(Events, ListenerOfADestroyedOwnerIsSkippedAndDropped) {
    Event<> event;
    int calls = 0;
    GameObject* owner = GameObject::Create("owner");
    Component* component = owner->AddComponent<test::Recorder>();
    event.AddListener(component, [&] { ++calls; });
    event.AddListener([&] { calls += 10; });
    event.Invoke();
    // The listeners add 1 and 10, so the total tells which ran: 11 is both once, 22 both twice,
    // and 32 the unowned one alone.
    EXPECT_EQ(calls, 11);

    Destroy(owner);
    event.Invoke(); // still there until the end of the frame
    EXPECT_EQ(calls, 22);
    engine.Frame(0.02);
    event.Invoke();
    EXPECT_EQ(calls, 32);
    EXPECT_EQ(event.StoredCount(), 1u);
}

TEST_F(Events, AStaticEventDoesNotGrowWithEveryGenerationOfOwners) {
    static Event<> longLived;
    // The event is static and outlives a test run, so a repeated run starts by emptying it.
    longLived.RemoveAllListeners();
    for (int scene = 0; scene < 100; ++scene) {
        GameObject* owner = GameObject::Create("listener");
        longLived.AddListener(owner, [] {});
        Destroy(owner);
        engine.Frame(0.02);
    }
    EXPECT_LE(longLived.StoredCount(), 1u);
}

TEST_F(Events, InvocationWalksASnapshot) {
    Event<> event;
    std::vector<std::string> heard;
    // Declared before the first listener, which captures it by reference and reads the id assigned
    // further down.
    ListenerId second = 0;
    event.AddListener([&] {
        heard.push_back("a");
        event.RemoveListener(second);                     // still called this time
        event.AddListener([&] { heard.push_back("c"); }); // first called next time
    });
    second = event.AddListener([&] { heard.push_back("b"); });
    event.Invoke();
    EXPECT_EQ(heard, (std::vector<std::string>{"a", "b"}));
}

TEST_F(Events, MemberFunctionListenerIsBoundToItsObject) {
    struct Counter : Component {
        int count = 0;
        void Bump(int by) { count += by; }
    };
    Event<int> event;
    Counter* counter = GameObject::Create("c")->AddComponent<Counter>();
    event.AddListener(counter, &Counter::Bump);
    event.Invoke(3);
    EXPECT_EQ(counter->count, 3);
    Destroy(&counter->gameObject());
    engine.Frame(0.02);
    event.Invoke(3); // the counter is gone; nothing touches it
    EXPECT_EQ(event.ListenerCount(), 0u);
}

} // namespace
} // namespace kt
