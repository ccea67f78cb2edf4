// The deleter of shared pointers to reference-counted device objects (textures, fonts): the
// shared pointer owns one reference and gives it back with Release.
#pragma once

namespace smart_ptr {

struct releaser_t {
  template <class T>
  void operator()(T* const object) const {
    if (object) object->Release();
  }
};

}  // namespace smart_ptr
