#include "platform/fake/save_dialog.hpp"

namespace salvek::platform::fake {

FakeSaveDialog::Choice FakeSaveDialog::choose(const SaveDialogOptions& options) {
  std::lock_guard lock(mutex_);
  shown_.push_back(options);
  return answer_;
}

void FakeSaveDialog::answer(Choice choice) {
  std::lock_guard lock(mutex_);
  answer_ = std::move(choice);
}

std::vector<SaveDialogOptions> FakeSaveDialog::shown() const {
  std::lock_guard lock(mutex_);
  return shown_;
}

}  // namespace salvek::platform::fake
