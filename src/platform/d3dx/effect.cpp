// D3DX buffers, and effect creation, which fails here: there is no shader compiler.
#include <atomic>
#include <cstring>
#include <new>
#include <vector>

#include "platform/d3dx/d3dx9_effect.h"

namespace {

// Buffer keeps its bytes behind a reference count and deletes itself on the last Release.
// D3DXCreateEffect checks its arguments and passes the request to the factory stored by
// SetEffectFactory; with none stored it fails, putting the reason in a Buffer if the caller asked
// for errors.
constexpr char kNoCompiler[] = "effects cannot be compiled: this system has no shader compiler";

class Buffer final : public ID3DXBuffer {
 public:
  explicit Buffer(const DWORD size) : bytes_(size) {}

  HRESULT QueryInterface(REFIID riid, void** object) override {
    if (!object) return E_POINTER;
    *object = nullptr;
    if (riid != IID_IUnknown) return E_NOINTERFACE;
    AddRef();
    *object = this;
    return S_OK;
  }
  ULONG AddRef() override { return ++count_; }
  // The new count is kept in a local because the object may be gone after the delete.
  ULONG Release() override {
    const ULONG left = --count_;
    if (left == 0) delete this;
    return left;
  }
  LPVOID GetBufferPointer() override { return bytes_.empty() ? nullptr : bytes_.data(); }
  DWORD GetBufferSize() override { return static_cast<DWORD>(bytes_.size()); }

 private:
  // Starts at 1: the creator holds the first reference.
  std::atomic<ULONG> count_{1};
  std::vector<BYTE> bytes_;
};

std::atomic<platform::test::EffectFactory> g_effect_factory{nullptr};

}  // namespace

void platform::test::SetEffectFactory(const EffectFactory factory) { g_effect_factory = factory; }

HRESULT D3DXCreateBuffer(const DWORD size, ID3DXBuffer** const buffer) {
  if (!buffer) return D3DERR_INVALIDCALL;
  *buffer = new (std::nothrow) Buffer(size);
  return *buffer ? D3D_OK : E_OUTOFMEMORY;
}

HRESULT D3DXCreateEffect(IDirect3DDevice9* const device, const LPCVOID data, const UINT size, const D3DXMACRO*,
                         ID3DXInclude*, DWORD, ID3DXEffectPool*, ID3DXEffect** const effect,
                         ID3DXBuffer** const errors) {
  // Both outputs are cleared before the arguments are checked, so a rejected call leaves no stale
  // pointers.
  if (effect) *effect = nullptr;
  if (errors) *errors = nullptr;
  if (!device || !data || size == 0 || !effect) return D3DERR_INVALIDCALL;
  if (const platform::test::EffectFactory factory = g_effect_factory) return factory(effect);
  // sizeof counts the terminating zero, so the buffer reads as a C string. If it cannot be
  // created, the result is the same without a message.
  if (errors && SUCCEEDED(D3DXCreateBuffer(sizeof(kNoCompiler), errors))) {
    std::memcpy((*errors)->GetBufferPointer(), kNoCompiler, sizeof(kNoCompiler));
  }
  return D3DERR_NOTAVAILABLE;
}
