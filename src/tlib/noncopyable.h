// The base of engine objects that have an identity: they are neither copied nor moved.
#pragma once

namespace tovrane {

class noncopyable {
 protected:
  noncopyable() = default;
  ~noncopyable() = default;

 public:
  noncopyable(const noncopyable&) = delete;
  noncopyable& operator=(const noncopyable&) = delete;
};

}  // namespace tovrane
