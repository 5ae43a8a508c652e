// The toolkit-free parts of the platform layer: managed state, the FIFO
// mutex, the blocking call into the runtime, the responder.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <thread>

#include "platform/async_mutex.hpp"
#include "platform/command.hpp"
#include "platform/fake/fake.hpp"
#include "platform/state.hpp"

namespace salvek::platform {
namespace {

struct Counter {
  int value;
};
struct Other {};

TEST(StateRegistry, FirstRegistrationStaysAndLookupsFindItFromAnyThread) {
  StateRegistry registry;
  EXPECT_EQ(registry.try_get<Counter>(), nullptr);
  EXPECT_TRUE(registry.manage(std::make_shared<Counter>(Counter{1})));
  EXPECT_FALSE(registry.manage(std::make_shared<Counter>(Counter{2})));
  EXPECT_EQ(registry.get<Counter>().value, 1);
  EXPECT_EQ(registry.try_get<Other>(), nullptr);

  std::atomic<int> seen = 0;
  std::vector<std::thread> threads;
  for (int i = 0; i < 4; ++i) {
    threads.emplace_back([&] { seen += registry.get<Counter>().value; });
  }
  for (auto& t : threads)
    t.join();
  EXPECT_EQ(seen, 4);
}

TEST(StateRegistryDeathTest, LookupBeforeManageIsFatalAndNamesTheType) {
  StateRegistry registry;
  EXPECT_DEATH(registry.get<Counter>(),
               "state\\(\\) called before manage\\(\\) for salvek::platform::.*Counter");
}

TEST(AsyncMutex, WaitersAreServedInArrivalOrder) {
  AsyncMutex mutex;
  std::vector<int> order;
  mutex.lock();
  std::vector<std::thread> waiters;
  std::atomic<int> started = 0;
  for (int i = 0; i < 6; ++i) {
    waiters.emplace_back([&, i] {
      ++started;
      std::lock_guard guard(mutex);
      order.push_back(i);
    });
    // Each waiter queues before the next one starts.
    while (started <= i)
      std::this_thread::yield();
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  mutex.unlock();
  for (auto& t : waiters)
    t.join();
  EXPECT_EQ(order, (std::vector<int>{0, 1, 2, 3, 4, 5}));
}

TEST(Runtime, BlockOnReturnsTheTaskResultAndWaitingTasksDoNotStarveOthers) {
  fake::ThreadRuntime runtime;
  EXPECT_EQ(
      block_on(runtime, [] { return std::this_thread::get_id(); }) == std::this_thread::get_id(),
      false);

  // A task that waits for a later one must not keep it from running.
  std::promise<void> later_ran;
  auto waited = later_ran.get_future();
  ASSERT_TRUE(runtime.spawn([&] { waited.wait(); }));
  EXPECT_EQ(block_on(runtime,
                     [&] {
                       later_ran.set_value();
                       return 7;
                     }),
            7);
  runtime.wait_idle();  // the waiting task uses the future above
}

TEST(Responder, AnswersOnceAndRejectsWhenDroppedUnanswered) {
  std::vector<std::pair<bool, std::string>> answers;
  auto sink = [&](bool ok, std::string payload) { answers.emplace_back(ok, payload); };
  {
    Responder responder(sink);
    responder.resolve("1");
    responder.reject("late");
    EXPECT_TRUE(responder.answered());
  }
  { Responder dropped(sink); }
  ASSERT_EQ(answers.size(), 2u);
  EXPECT_EQ(answers[0], (std::pair<bool, std::string>{true, "1"}));
  EXPECT_EQ(answers[1],
            (std::pair<bool, std::string>{false, "the command ended without an answer"}));
}

}  // namespace
}  // namespace salvek::platform
