/*
 * Runs one job on a pthread with a chosen stack size and waits for it. Job carries the work and a
 * flag that thread_main sets when the work throws; the caller reads the flag after the join.
 */
#include "src/start/stack_thread.hpp"

#include <pthread.h>

#include "platform/status.hpp"

namespace salvek {
namespace {

struct Job {
  const std::function<void()>* work;
  bool failed = false;
};

void* thread_main(void* data) {
  auto* job = static_cast<Job*>(data);
  // Exceptions are caught here because one escaping a thread's start routine ends the whole
  // program.
  try {
    (*job->work)();
  } catch (...) {
    job->failed = true;
  }
  return nullptr;
}

}  // namespace

std::expected<void, ThreadFailure> run_with_stack(std::size_t stack_size,
                                                  const std::function<void()>& work) {
  pthread_attr_t attr;
  if (const int rc = pthread_attr_init(&attr); rc != 0) {
    return std::unexpected(ThreadFailure{false, platform::os_error_text(rc)});
  }
  Job job{&work};
  pthread_t thread;
  int rc = pthread_attr_setstacksize(&attr, stack_size);
  // rc keeps the first failure, so a rejected stack size skips the create and is reported with
  // started false.
  if (rc == 0) rc = pthread_create(&thread, &attr, thread_main, &job);
  pthread_attr_destroy(&attr);
  if (rc != 0) return std::unexpected(ThreadFailure{false, platform::os_error_text(rc)});
  // job lives in this frame, so the join must come before failed is read or the function returns.
  pthread_join(thread, nullptr);
  if (job.failed) return std::unexpected(ThreadFailure{true, {}});
  return {};
}

}  // namespace salvek
