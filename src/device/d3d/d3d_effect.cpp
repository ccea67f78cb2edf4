// Shader effects: loading and compiling, sharing by path, and the current-effect record.
#include "device/d3d/d3d_effect.h"

#include <cstring>

#include "device/d3d/d3d_application.h"
#include "device/d3d/device_lock.h"
#include "platform/files/paths.h"
#include "platform/kernel/codepage.h"
#include "platform/kernel/local_memory.h"
#include "platform/kernel/strings.h"
#include "tlib/files/file_load.h"
#include "tlib/sys/log.h"
#include "tlib/sys/result_codes.h"

namespace tovrane {

namespace {

D3DEffect* g_current_effect = nullptr;

WCHAR* CopyText(const WCHAR* const text) {
  std::size_t length = 0;
  while (text[length] != 0) ++length;
  WCHAR* const copy = new (std::nothrow) WCHAR[length + 1];
  if (copy) std::memcpy(copy, text, (length + 1) * sizeof(WCHAR));
  return copy;
}

const WCHAR* ShownName(const D3DEffect& effect) { return effect.name ? effect.name : u"(no name)"; }

// The compiler's message as one log line, when the log is on and there is a message.
void LogCompilerMessage(ID3DXBuffer* const errors) {
  if (!errors || !GetLogSwitch()) return;
  const auto* const text = static_cast<const char*>(errors->GetBufferPointer());
  if (text && errors->GetBufferSize() != 0 && text[0] != 0) WriteLogA(CP_THREAD_ACP, text, true);
}

}  // namespace

D3DEffect::D3DEffect() { LiveSetAdd(D3DLiveKind::Effect, this); }

D3DEffect::~D3DEffect() {
  const DeviceLockScope lock;
  // Ended before its effect is released, so the End reaches a live effect.
  if (g_current_effect == this) {
    LogPrintfW(u"%S: %s", "", ShownName(*this));
    End();
  }
  if (effect) effect->Release();
  effect = nullptr;
  delete[] path;
  delete[] name;
  LiveSetRemove(D3DLiveKind::Effect, this);
}

HRESULT D3DEffect::Make(D3DEffect** const out, const WCHAR* const file_path) {
  if (out) *out = nullptr;
  D3DEffect* const created = new (std::nothrow) D3DEffect();
  if (!created) return E_OUTOFMEMORY;
  const HRESULT result = created->Create(file_path);
  if (FAILED(result)) {
    created->Release();
    return result;
  }
  if (out) *out = created;
  return result;
}

HRESULT D3DEffect::Create(const WCHAR* const file_path) {
  if (effect) effect->Release();
  effect = nullptr;
  DWORD size = 0;
  BYTE* const data = file_path ? LoadDataFile(file_path, &size, 0) : nullptr;
  HRESULT result = E_OUTOFMEMORY;
  if (data) {
    ID3DXBuffer* errors = nullptr;
    result = D3DXCreateEffect(GetD3DDevice(), data, size, nullptr, nullptr,
                              D3DXSHADER_SKIPVALIDATION | D3DXFX_NOT_CLONEABLE, nullptr, &effect, &errors);
    if (FAILED(result)) LogCompilerMessage(errors);
    if (errors) errors->Release();
    if (SUCCEEDED(result)) {
      WCHAR* const copy = CopyText(file_path);
      if (!copy) {
        result = E_OUTOFMEMORY;
      } else {
        delete[] path;
        path = copy;
        if (!name) name = CopyText(PathFindFileNameW(file_path));
      }
    }
    LocalFree(data);
  }
  if (FAILED(result)) LogPrintfW(u"%S: %S \"%s\"", "", GetHResultText(result), file_path ? file_path : u"(NILL)");
  return result;
}

D3DEffect* D3D_FindEffect(const WCHAR* const file_path) {
  if (!file_path) return nullptr;
  const DeviceLockScope lock;
  for (D3DLiveObject* const object : LiveSetSnapshot(D3DLiveKind::Effect)) {
    auto* const candidate = static_cast<D3DEffect*>(object);
    if (candidate->path && _wcsicmp(candidate->path, file_path) == 0) return candidate;
  }
  return nullptr;
}

D3DEffect* GetCurrentEffect() {
  const DeviceLockScope lock;
  return g_current_effect;
}

HRESULT D3DEffect::Begin() {
  const DeviceLockScope lock;
  if (g_current_effect) {
    LogPrintfW(u"%S: %s", "", ShownName(*g_current_effect));
    g_current_effect->End();
  }
  g_current_effect = this;
  return effect ? effect->Begin(nullptr, 0) : E_FAIL;
}

HRESULT D3DEffect::End() {
  const DeviceLockScope lock;
  if (g_current_effect == this) g_current_effect = nullptr;
  return effect ? effect->End() : E_FAIL;
}

int D3DEffect::Release() {
  const int count = --reference_count;
  if (count == 0) delete this;
  return count;
}

void D3DEffect::OnLostDevice() {
  if (effect) effect->OnLostDevice();
}

HRESULT D3DEffect::OnResetDevice() { return effect ? effect->OnResetDevice() : D3D_OK; }

void D3DEffect::DestroyForShutdown() { delete this; }

}  // namespace tovrane
