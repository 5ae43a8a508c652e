// The toolkit-free parts of the platform layer: managed state, the FIFO
// mutex, the blocking call into the runtime, the responder, and the
// main-thread rule over the fake shell (main-thread operations elsewhere fail,
// the one wait for the main thread completes).
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <mutex>
#include <thread>

#include "platform/async_mutex.hpp"
#include "platform/command.hpp"
#include "platform/fake/fake.hpp"
#include "platform/state_registry.hpp"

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

std::shared_ptr<fake::FakeApp> app_with_window(std::string label) {
  Context context;
  context.config.windows.push_back({});
  context.config.windows.back().label = std::move(label);
  auto app = std::make_shared<fake::FakeApp>(context, std::vector<std::string>{}, nullptr);
  EXPECT_TRUE(app->build_window(app->config().windows.back()));
  return app;
}

// The error text of a result, or empty.
template <class R>
std::string error_of(const R& result) {
  return result ? std::string() : result.error();
}

// Runs `work` on a thread of its own and gives its result once joined.
template <class F>
auto on_other_thread(F work) {
  std::invoke_result_t<F> result;
  std::thread([&] { result = work(); }).join();
  return result;
}

TEST(MainThreadRule, MainThreadOperationsFailElsewhereAndChangeNothing) {
  auto app = app_with_window("w");
  auto window = app->find_window("w");
  const auto errors = on_other_thread([&] {
    return std::vector<std::string>{
        error_of(window->unminimize()),
        error_of(window->show()),
        error_of(window->hide()),
        error_of(window->set_focus()),
        error_of(window->destroy()),
        error_of(window->is_visible()),
        error_of(window->scale_factor()),
        error_of(window->set_position({1, 2})),
        error_of(window->print()),
        error_of(window->on_window_event([](WindowEvent) {})),
        error_of(app->build_window(WindowConfig{})),
        error_of(app->monitor_from_point(0, 0)),
    };
  });
  for (const auto& error : errors)
    EXPECT_EQ(error, kNotOnMainThread);
  EXPECT_TRUE(app->window("w")->operations().empty());
  EXPECT_EQ(app->find_window("w"), window) << "still open";

  // On the main thread they run; on a closed window they fail as such.
  ASSERT_TRUE(window->destroy());
  EXPECT_EQ(error_of(window->show()), kWindowClosed);
}

TEST(MainThreadRule, WaitOnMainThreadCompletesAfterTheWorkQueuedBeforeIt) {
  auto app = app_with_window("w");
  std::vector<std::string> ran;  // touched on the main thread only
  auto waited = std::async(std::launch::async, [&] {
    // The main thread has other work first, and it takes a while.
    EXPECT_TRUE(app->run_on_main_thread([&] {
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
      ran.push_back("busy");
    }));
    return wait_on_main_thread(*app, [&] {
      ran.push_back("waited");
      return app->find_window("w")->show().has_value() && app->is_main_thread();
    });
  });
  while (app->posted() < 2)  // the busy work and the waited-for work
    std::this_thread::yield();
  app->drain_main();
  const auto answer = waited.get();
  ASSERT_TRUE(answer);
  EXPECT_TRUE(*answer) << "ran on the main thread, where window operations work";
  EXPECT_EQ(ran, (std::vector<std::string>{"busy", "waited"}));

  // On the main thread itself the work runs at once: nothing to wait for.
  EXPECT_EQ(wait_on_main_thread(*app, [] { return 7; }), 7);
  int counted = 0;
  EXPECT_TRUE(wait_on_main_thread(*app, [&] { ++counted; }));
  EXPECT_EQ(counted, 1);
}

TEST(MainThreadRule, WaitOnMainThreadEndsWhenTheMainLoopDropsTheWork) {
  auto app = app_with_window("w");
  auto waited = std::async(std::launch::async, [raw = app.get()] {
    return wait_on_main_thread(*raw, [] { return 1; });
  });
  while (app->posted() < 1)
    std::this_thread::yield();
  app.reset();  // the main loop is gone, and the queued work with it
  const auto answer = waited.get();
  ASSERT_FALSE(answer);
  EXPECT_EQ(answer.error(), kMainLoopGone);
}

TEST(MainThreadRule, AReplyMayBeGivenLaterOnTheMainThreadAndADroppedOneEndsTheWait) {
  auto app = app_with_window("w");
  std::vector<MainThreadReply<int>> kept;  // main thread only, as a shown dialog keeps it
  const auto wait = [&] {
    return std::async(std::launch::async, [&] {
      return wait_on_main_thread<int>(
          *app, [&](MainThreadReply<int> reply) { kept.push_back(std::move(reply)); });
    });
  };
  const auto kept_after_draining = [&](std::size_t n) {
    while (kept.size() < n) {
      app->drain_main();
      std::this_thread::yield();
    }
  };
  auto first = wait();
  kept_after_draining(1);
  auto second = wait();
  kept_after_draining(2);
  // Answered in another order than asked, each wait ends on its own.
  kept[1](2);
  EXPECT_EQ(second.get(), 2);
  EXPECT_EQ(first.wait_for(std::chrono::milliseconds(50)), std::future_status::timeout);
  kept[0] = MainThreadReply<int>(nullptr);  // dropped unanswered
  const auto dropped = first.get();
  ASSERT_FALSE(dropped);
  EXPECT_EQ(dropped.error(), kMainLoopGone);

  // The main thread cannot wait for an answer it would give later.
  const auto later = wait_on_main_thread<int>(
      *app, [&](MainThreadReply<int> reply) { kept.push_back(std::move(reply)); });
  ASSERT_FALSE(later);
  EXPECT_EQ(later.error(), kAnswerLater);
  EXPECT_EQ(wait_on_main_thread<int>(*app, [](MainThreadReply<int> reply) { reply(3); }), 3);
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
