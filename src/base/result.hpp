// Value-or-message results: functions that can fail return one of these
// instead of throwing. The function that detects the failure writes the message.
#pragma once

#include <optional>
#include <string>
#include <utility>
#include <variant>

namespace morv {

struct Error {
  std::string message;
};

template <class T>
class [[nodiscard]] Result {
 public:
  // Both constructors convert implicitly, so a function can return a plain T or an Error; index 0
  // marks success.
  Result(T value) : state_(std::in_place_index<0>, std::move(value)) {}
  Result(Error error) : state_(std::in_place_index<1>, std::move(error)) {}

  bool ok() const { return state_.index() == 0; }
  explicit operator bool() const { return ok(); }

  // On a failed result std::get throws std::bad_variant_access, so ok() has to be checked first.
  T& value() & { return std::get<0>(state_); }
  const T& value() const& { return std::get<0>(state_); }
  // Lets the value be moved out of a temporary; ok() stays true for the moved-from result.
  T&& value() && { return std::get<0>(std::move(state_)); }
  T* operator->() { return &value(); }
  const T* operator->() const { return &value(); }
  T& operator*() & { return value(); }
  const T& operator*() const& { return value(); }

  const std::string& error() const { return std::get<1>(state_).message; }

 private:
  std::variant<T, Error> state_;
};

// With no value to hold, success is the absence of an error, which makes the default-constructed
// object a success.
template <>
class [[nodiscard]] Result<void> {
 public:
  Result() = default;
  Result(Error error) : error_(std::move(error)) {}

  static Result success() { return Result(); }

  bool ok() const { return !error_.has_value(); }
  explicit operator bool() const { return ok(); }
  // To be called only after a failure: dereferencing the empty optional is undefined.
  const std::string& error() const { return error_->message; }

 private:
  std::optional<Error> error_;
};

using Status = Result<void>;

}  // namespace morv
