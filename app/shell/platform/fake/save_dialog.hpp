// An in-memory save dialog for tests: it records what it was asked to
// propose and answers at once with what the test set (cancelled at first).
#pragma once

#include <mutex>
#include <vector>

#include "platform/save_dialog.hpp"

namespace salvek::platform::fake {

class FakeSaveDialog final : public SaveDialog {
 public:
  using Choice = std::expected<std::optional<std::filesystem::path>, std::string>;

  Choice choose(const SaveDialogOptions& options) override;

  // The answer of every later dialog.
  void answer(Choice choice);
  // What each dialog proposed, in order.
  std::vector<SaveDialogOptions> shown() const;

 private:
  mutable std::mutex mutex_;
  Choice answer_ = std::nullopt;
  std::vector<SaveDialogOptions> shown_;
};

}  // namespace salvek::platform::fake
