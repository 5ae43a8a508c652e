// Managed state kept by type: at most one object per type, reachable from any
// thread, never removed. The registry hands out shared access only; objects
// whose fields change guard them with their own mutexes.
#pragma once

#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <typeindex>
#include <unordered_map>
#include <utility>
#include <vector>

#include "platform/fatal.hpp"

// In the global namespace, because the compiler shortens the names of types
// that share the function's own namespace.
template <class T>
constexpr std::string_view salvek_type_name() {
  std::string_view name = __PRETTY_FUNCTION__;
  const auto start = name.find("T = ") + 4;
  const auto end = name.find_first_of(";]", start);
  return name.substr(start, end - start);
}

namespace salvek::platform {

// The type's full name as the compiler spells it ("salvek::Store").
template <class T>
constexpr std::string_view type_name() {
  return salvek_type_name<T>();
}

class StateRegistry {
 public:
  // Registers `value` under its type. When that type already has an object,
  // the registered one stays and `value` is dropped; the result says which.
  template <class T>
  bool manage(std::shared_ptr<T> value) {
    std::lock_guard lock(mutex_);
    const bool added = objects_.try_emplace(std::type_index(typeid(T)), std::move(value)).second;
    if (added) order_.push_back(type_name<T>());
    return added;
  }

  // The full names of the registered types, in the order they were added.
  std::vector<std::string_view> registered() const {
    std::lock_guard lock(mutex_);
    return order_;
  }

  // The object of type T, or null when none was registered.
  template <class T>
  std::shared_ptr<T> try_get() const {
    std::lock_guard lock(mutex_);
    const auto it = objects_.find(std::type_index(typeid(T)));
    if (it == objects_.end()) return nullptr;
    return std::static_pointer_cast<T>(it->second);
  }

  // The object of type T; a type never registered is fatal.
  template <class T>
  T& get() const {
    auto object = try_get<T>();
    if (!object) {
      fatal("state() called before manage() for " + std::string(type_name<T>()));
    }
    return *object;  // registered objects live as long as the registry
  }

 private:
  mutable std::mutex mutex_;
  std::unordered_map<std::type_index, std::shared_ptr<void>> objects_;
  std::vector<std::string_view> order_;
};

}  // namespace salvek::platform
