// A value behind a mutex that carries a name. A holder that leaves by an
// exception marks it failed, and every later taker stops the process with the
// mutex's name: the value may be half changed and nobody may read it.
#pragma once

#include <exception>
#include <mutex>
#include <string_view>
#include <utility>

#include "platform/fatal.hpp"

namespace salvek {

template <class T>
class NamedMutex {
 public:
  class Guard {
   public:
    Guard(const Guard&) = delete;
    Guard& operator=(const Guard&) = delete;
    ~Guard() {
      if (std::uncaught_exceptions() > exceptions_) owner_.failed_ = true;
      owner_.mutex_.unlock();
    }

    T& operator*() const { return owner_.value_; }
    T* operator->() const { return &owner_.value_; }

   private:
    friend class NamedMutex;
    explicit Guard(NamedMutex& owner) : owner_(owner), exceptions_(std::uncaught_exceptions()) {}

    NamedMutex& owner_;
    int exceptions_;  // in flight when the lock was taken
  };

  explicit NamedMutex(std::string_view name, T value = T{})
      : name_(name), value_(std::move(value)) {}
  NamedMutex(const NamedMutex&) = delete;
  NamedMutex& operator=(const NamedMutex&) = delete;

  // Waits for the mutex; fatal, naming it, when an earlier holder failed.
  Guard lock() {
    mutex_.lock();
    if (failed_) {
      mutex_.unlock();
      platform::fatal(name_);
    }
    return Guard(*this);
  }

  std::string_view name() const { return name_; }

 private:
  std::string_view name_;
  std::mutex mutex_;
  bool failed_ = false;  // guarded by mutex_
  T value_;              // guarded by mutex_
};

}  // namespace salvek
