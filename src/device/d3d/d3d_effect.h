// Shader effects: a D3DX effect compiled from a file of the archive file system, shared by
// path, reference counted, kept in the live effect set so resets reach it, and begun and ended
// through one process-wide current effect that repairs a missing End.
#pragma once

#include <cstdint>

#include "device/d3d/live_set.h"
#include "platform/d3dx/d3dx9_effect.h"

namespace tovrane {

class D3DEffect final : public D3DLiveObject {
 public:
  // A new effect with one reference, or the failure with out null.
  static HRESULT Make(D3DEffect** out, const WCHAR* path);
  D3DEffect(const D3DEffect&) = delete;
  D3DEffect& operator=(const D3DEffect&) = delete;

  // Compiles the file again into this record.
  HRESULT Create(const WCHAR* path);
  HRESULT Begin();
  HRESULT End();
  // Drops one reference; at zero the effect is destroyed. Returns the new count.
  int Release();

  void OnLostDevice() override;
  HRESULT OnResetDevice() override;
  void DestroyForShutdown() override;
  const WCHAR* LiveName() const override { return name; }

  std::int32_t reference_count = 1;
  WCHAR* path = nullptr;
  WCHAR* name = nullptr;
  ID3DXEffect* effect = nullptr;

 private:
  D3DEffect();
  ~D3DEffect();
};

// The first live effect whose path equals this one ignoring case; no reference is added.
D3DEffect* D3D_FindEffect(const WCHAR* path);
// The effect between its Begin and End, or null.
D3DEffect* GetCurrentEffect();

}  // namespace tovrane
