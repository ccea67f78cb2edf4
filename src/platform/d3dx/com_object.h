// The COM plumbing the D3DX objects and the web control share: an atomic reference count (the object is
// deleted at zero) and QueryInterface answering IUnknown and the object's own interfaces.
#pragma once

#include <atomic>
#include <initializer_list>

#include "platform/kernel/unknown.h"

namespace platform::d3dx {

template <class Interface>
class ComObject : public Interface {
 public:
  ULONG AddRef() override { return ++references_; }
  ULONG Release() override {
    const ULONG left = --references_;
    if (left == 0) delete this;
    return left;
  }

 protected:
  HRESULT Answer(REFIID riid, void** object, std::initializer_list<const IID*> own) {
    if (!object) return E_POINTER;
    *object = nullptr;
    bool known = riid == IID_IUnknown;
    for (const IID* id : own) known = known || riid == *id;
    if (!known) return E_NOINTERFACE;
    *object = static_cast<Interface*>(this);
    AddRef();
    return S_OK;
  }

 private:
  std::atomic<ULONG> references_{1};
};

// Gives back one reference of a COM object (null: nothing) when it goes out of scope.
class Releaser {
 public:
  explicit Releaser(IUnknown* object) : object_(object) {}
  ~Releaser() {
    if (object_) object_->Release();
  }
  Releaser(const Releaser&) = delete;
  Releaser& operator=(const Releaser&) = delete;

 private:
  IUnknown* object_;
};

}  // namespace platform::d3dx
