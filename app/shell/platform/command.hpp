// A command from a page as the shell hands it to the program's handler, and
// the responder through which it is answered exactly once.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

namespace salvek::platform {

// The arguments: a JSON object's text exactly as the page sent it, or a raw
// byte payload.
using CommandArgs = std::variant<std::string, std::vector<std::uint8_t>>;

// Answers one call, from any thread. A responder dropped without an answer
// rejects the call, so a page never waits forever.
class Responder {
 public:
  // Receives (true, the value's JSON text) or (false, the error text).
  using Sink = std::function<void(bool ok, std::string payload)>;

  explicit Responder(Sink sink) : sink_(std::move(sink)) {}
  Responder(Responder&& other) noexcept : sink_(std::exchange(other.sink_, nullptr)) {}
  Responder& operator=(Responder&&) = delete;
  Responder(const Responder&) = delete;
  ~Responder() {
    if (sink_) sink_(false, "the command ended without an answer");
  }

  // `json` is the compact JSON text of the success value.
  void resolve(std::string json) { answer(true, std::move(json)); }
  void reject(std::string_view error_text) { answer(false, std::string(error_text)); }
  bool answered() const { return !sink_; }

 private:
  void answer(bool ok, std::string payload) {
    if (auto sink = std::exchange(sink_, nullptr)) sink(ok, std::move(payload));
  }

  Sink sink_;
};

struct Invocation {
  std::string command;
  CommandArgs args;
  std::string window;  // label of the window whose page called
  Responder responder;
};

}  // namespace salvek::platform
