// Inside the platform layer: the objects behind kernel handles, and the one wait state that
// every waitable object signals through. Not for engine code.
#pragma once

#include <condition_variable>
#include <memory>
#include <mutex>

#include "platform/kernel/handles.h"

namespace platform {

class KernelObject {
 public:
  virtual ~KernelObject() = default;
  // Waitable objects answer these under WaitMutex().
  virtual bool Waitable() const { return false; }
  virtual bool Signaled() const { return false; }
  // A wait was satisfied by this object (auto-reset events reset here).
  virtual void Acquired() {}
};

// Gives the object a new handle; the handle table shares ownership until CloseHandle.
HANDLE RegisterObject(std::shared_ptr<KernelObject> object);
std::shared_ptr<KernelObject> LookupObject(HANDLE handle);
template <class T>
std::shared_ptr<T> LookupAs(HANDLE handle) {
  return std::dynamic_pointer_cast<T>(LookupObject(handle));
}

// Every change of a waitable object's state is made under this mutex and followed by
// WaitSignal().notify_all().
std::mutex& WaitMutex();
std::condition_variable& WaitSignal();

}  // namespace platform
