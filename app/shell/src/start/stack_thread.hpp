// Running one piece of work on a thread of its own with a chosen stack size,
// and waiting for it.
#pragma once

#include <cstddef>
#include <expected>
#include <functional>
#include <optional>
#include <string>
#include <utility>

namespace salvek {

// The context's tables are built on a thread with this stack, whatever stack limit the program got.
inline constexpr std::size_t kContextStackSize = 8'388'608;  // 8 MiB

struct ThreadFailure {
  bool started;        // false: the thread could not be created
  std::string reason;  // the system's error when not started
};

// Runs `work` on a new thread with `stack_size` bytes of stack and joins it.
// A failure that escapes `work` is reported with `started` true.
std::expected<void, ThreadFailure> run_with_stack(std::size_t stack_size,
                                                  const std::function<void()>& work);

template <class T>
std::expected<T, ThreadFailure> compute_with_stack(std::size_t stack_size,
                                                   const std::function<T()>& work) {
  std::optional<T> result;
  auto ran = run_with_stack(stack_size, [&] { result.emplace(work()); });
  if (!ran) return std::unexpected(std::move(ran.error()));
  return std::move(*result);
}

}  // namespace salvek
