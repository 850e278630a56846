// Result<T>: a T, or the Status that says why there is none.
#pragma once

#include <utility>
#include <variant>

#include "platform/Status.h"

namespace bw {

template <typename T>
class [[nodiscard]] Result {
 public:
  Result(T value) : state_(std::move(value)) {}
  // REQUIRES: !failure.IsOk()
  Result(Status failure) : state_(std::move(failure)) {}

  bool IsOk() const { return std::holds_alternative<T>(state_); }
  T& operator*() { return std::get<T>(state_); }
  const T& operator*() const { return std::get<T>(state_); }
  T* operator->() { return &std::get<T>(state_); }
  const T* operator->() const { return &std::get<T>(state_); }
  // REQUIRES: !IsOk()
  const Status& Error() const { return std::get<Status>(state_); }

 private:
  std::variant<T, Status> state_;
};

}  // namespace bw
