// A tagged value for the payloads of menu items: empty, a boolean, an integer (kind 2 a 64-bit,
// kind 3 a 32-bit one) or an object of any copyable type (kind 8), held in a body that is found
// again by dynamic cast. Copies copy the object.
#pragma once

#include <cstdint>
#include <memory>
#include <type_traits>
#include <utility>

namespace any {
namespace detail {

template <class T>
struct any_body_t;

template <>
struct any_body_t<void> {
  virtual ~any_body_t() = default;
  virtual std::unique_ptr<any_body_t<void>> clone() const = 0;
};

template <class T>
struct any_body_t : any_body_t<void> {
  explicit any_body_t(T v) : value(std::move(v)) {}
  std::unique_ptr<any_body_t<void>> clone() const override { return std::make_unique<any_body_t<T>>(value); }
  T value;
};

}  // namespace detail

class CAny {
 public:
  enum kind_t : std::int32_t { kEmpty = 0, kBool = 1, kInt64 = 2, kInt = 3, kObject = 8 };

  CAny() = default;
  CAny(const bool value) : kind_(kBool), word_(value ? 1 : 0) {}
  CAny(const int value) : kind_(kInt), word_(value) {}
  CAny(const std::int64_t value) : kind_(kInt64), word_(value) {}
  template <class T, class = std::enable_if_t<!std::is_arithmetic_v<std::decay_t<T>> &&
                                              !std::is_same_v<std::decay_t<T>, CAny>>>
  CAny(T&& object)
      : kind_(kObject), body_(std::make_unique<detail::any_body_t<std::decay_t<T>>>(std::forward<T>(object))) {}

  CAny(const CAny& other) : kind_(other.kind_), word_(other.word_), body_(other.body_ ? other.body_->clone() : nullptr) {}
  CAny(CAny&& other) noexcept
      : kind_(std::exchange(other.kind_, kEmpty)), word_(std::exchange(other.word_, 0)), body_(std::move(other.body_)) {}
  CAny& operator=(const CAny& other) {
    if (this != &other) *this = CAny(other);
    return *this;
  }
  CAny& operator=(CAny&& other) noexcept {
    kind_ = std::exchange(other.kind_, kEmpty);
    word_ = std::exchange(other.word_, 0);
    body_ = std::move(other.body_);
    return *this;
  }

  kind_t kind() const { return kind_; }
  bool empty() const { return kind_ == kEmpty; }
  bool is_integer() const { return kind_ == kInt || kind_ == kInt64; }
  // The value word of a boolean or an integer; 0 otherwise.
  std::int64_t integer() const { return kind_ == kObject ? 0 : word_; }
  // The object of that type, or null.
  template <class T>
  const T* get() const {
    const auto* body = dynamic_cast<const detail::any_body_t<T>*>(body_.get());
    return body ? &body->value : nullptr;
  }
  template <class T>
  T* get() {
    auto* body = dynamic_cast<detail::any_body_t<T>*>(body_.get());
    return body ? &body->value : nullptr;
  }
  const detail::any_body_t<void>* body() const { return body_.get(); }

 private:
  kind_t kind_ = kEmpty;
  std::int64_t word_ = 0;
  std::unique_ptr<detail::any_body_t<void>> body_;
};

}  // namespace any
