// Two-phase shared creation: `make` builds the shared pointer's control block before the
// object, so a constructor can already be handed a weak reference to itself; a constructor
// that throws frees the storage without any destructor running.
#pragma once

#include <memory>
#include <new>
#include <type_traits>
#include <utility>

namespace tovrane::pre_shared {
namespace detail {

// The weak reference to itself that `make` stores in an object deriving from this.
template <class T>
class _has_weak_this_t {
 public:
  virtual ~_has_weak_this_t() = default;

  // Called by `make` once the object is built; replaces any earlier reference.
  void _assign_weak_this(const std::shared_ptr<T>& self) { weak_this_ = self; }

 protected:
  std::weak_ptr<T> weak_this_;
};

// Picks the object's weak-self part when it has one (a derived-to-base conversion beats the
// conversion to void* of the overload that does nothing).
template <class Base, class T>
void assign_weak_this(_has_weak_this_t<Base>* const part, const std::shared_ptr<T>* const self) {
  part->_assign_weak_this(*self);
}
inline void assign_weak_this(const volatile void*, const void*) {}

// The object's storage, behind a flag set once construction has finished.
template <class T>
struct _storage_t {
  bool constructed = false;
  alignas(T) unsigned char bytes[sizeof(T)];
};

// Destroys the object only when it was fully built; always frees the storage.
template <class T>
struct _deleter_t {
  void operator()(_storage_t<T>* const storage) const {
    if (storage->constructed) std::launder(reinterpret_cast<T*>(storage->bytes))->~T();
    delete storage;
  }
};

}  // namespace detail

template <class T>
class enable_pre_shared_from_this : public detail::_has_weak_this_t<T> {
 public:
  std::shared_ptr<T> shared_from_this() const { return this->weak_this_.lock(); }
  std::weak_ptr<T> weak_from_this() const { return this->weak_this_; }
};

// Builds a T owned by a new shared pointer. A T constructible from (std::weak_ptr<T>, args...)
// is given its own weak reference as the first argument.
template <class T, class... Args>
std::shared_ptr<T> make(Args&&... args) {
  auto* const storage = new detail::_storage_t<T>;
  const std::shared_ptr<detail::_storage_t<T>> owner(storage, detail::_deleter_t<T>{});
  if constexpr (std::is_constructible_v<T, const std::weak_ptr<T>&, Args...>) {
    const std::weak_ptr<T> self = std::shared_ptr<T>(owner, reinterpret_cast<T*>(storage->bytes));
    ::new (static_cast<void*>(storage->bytes)) T(self, std::forward<Args>(args)...);
  } else {
    ::new (static_cast<void*>(storage->bytes)) T(std::forward<Args>(args)...);
  }
  storage->constructed = true;
  std::shared_ptr<T> result(owner, std::launder(reinterpret_cast<T*>(storage->bytes)));
  detail::assign_weak_this(result.get(), &result);
  return result;
}

}  // namespace tovrane::pre_shared
