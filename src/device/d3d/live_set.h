// The live sets: every texture, stand-alone surface, plane and effect sits in the set of its
// kind for its whole life, so that a device reset and the shutdown reach it. The kinds' own
// code says, through D3DLiveObject, what a reset and the shutdown do to one of its objects.
#pragma once

#include <vector>

#include "platform/kernel/types.h"

namespace tovrane {

enum class D3DLiveKind { Effect = 0, Surface = 1, Plane = 2, Texture = 3 };
inline constexpr int D3DLiveKindCount = 4;

class D3DLiveObject {
 public:
  // Release phase of a reset: let go of what lives in pool DEFAULT, keeping what is needed
  // to bring it back (backups, system-memory copies, descriptions).
  virtual void OnLostDevice() = 0;
  // Restore phase, after a successful device reset: re-create what OnLostDevice let go.
  // A failure stops the restore of the whole reset.
  virtual HRESULT OnResetDevice() = 0;
  // Shutdown: destroy the object whatever its reference count. The object leaves its set.
  virtual void DestroyForShutdown() = 0;
  // The name that failure lines show; null reads as "no name".
  virtual const WCHAR* LiveName() const = 0;

 protected:
  ~D3DLiveObject() = default;
};

// Both take the device-layer lock. Constructors enter, destructors leave.
void LiveSetAdd(D3DLiveKind kind, D3DLiveObject* object);
void LiveSetRemove(D3DLiveKind kind, D3DLiveObject* object);
// A copy of one set taken under the lock, for walks whose steps may leave the set.
std::vector<D3DLiveObject*> LiveSetSnapshot(D3DLiveKind kind);
bool LiveSetContains(D3DLiveKind kind, const D3DLiveObject* object);
std::size_t LiveSetSize(D3DLiveKind kind);

}  // namespace tovrane
