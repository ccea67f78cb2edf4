// D3DX effects and the buffers they hand back. This system has no shader compiler, so
// D3DXCreateEffect always fails and returns the reason as an error buffer; the effect interface
// is here for the callers' fixed-function fallbacks and for test doubles.
#pragma once

#include "platform/d3d9/d3d9.h"
#include "platform/d3dx/d3dx9_math.h"

struct D3DXMACRO {
  LPCSTR Name;
  LPCSTR Definition;
};
struct ID3DXInclude;
struct ID3DXEffectPool;

constexpr DWORD D3DXSHADER_SKIPVALIDATION = 0x00000002;
constexpr DWORD D3DXFX_NOT_CLONEABLE = 0x00000800;

struct ID3DXBuffer : IUnknown {
  virtual LPVOID GetBufferPointer() = 0;
  virtual DWORD GetBufferSize() = 0;
};

HRESULT D3DXCreateBuffer(DWORD size, ID3DXBuffer** buffer);

// A technique or parameter of an effect; a name given as a handle is looked up by the effect.
using D3DXHANDLE = LPCSTR;

struct ID3DXEffect : IUnknown {
  // Null when the effect has no technique of that name.
  virtual D3DXHANDLE GetTechniqueByName(LPCSTR name) = 0;
  virtual HRESULT SetTechnique(D3DXHANDLE technique) = 0;
  virtual HRESULT SetFloat(D3DXHANDLE parameter, FLOAT value) = 0;
  virtual HRESULT SetBool(D3DXHANDLE parameter, BOOL value) = 0;
  virtual HRESULT SetMatrix(D3DXHANDLE parameter, const D3DXMATRIX* matrix) = 0;
  virtual HRESULT SetVector(D3DXHANDLE parameter, const D3DXVECTOR4* vector) = 0;
  virtual HRESULT SetTexture(D3DXHANDLE parameter, IDirect3DBaseTexture9* texture) = 0;
  // Raw bytes, for structured parameters.
  virtual HRESULT SetValue(D3DXHANDLE parameter, LPCVOID data, UINT bytes) = 0;
  virtual HRESULT Begin(UINT* passes, DWORD flags) = 0;
  virtual HRESULT BeginPass(UINT pass) = 0;
  virtual HRESULT CommitChanges() = 0;
  virtual HRESULT EndPass() = 0;
  virtual HRESULT End() = 0;
  virtual HRESULT OnLostDevice() = 0;
  virtual HRESULT OnResetDevice() = 0;
};

// Fails with D3DERR_NOTAVAILABLE and, when errors is given, a buffer holding the reason as
// NUL-terminated text; D3DERR_INVALIDCALL for a missing device, data or out pointer.
HRESULT D3DXCreateEffect(IDirect3DDevice9* device, LPCVOID data, UINT size, const D3DXMACRO* defines,
                         ID3DXInclude* include, DWORD flags, ID3DXEffectPool* pool, ID3DXEffect** effect,
                         ID3DXBuffer** errors);

namespace platform::test {
// While set, D3DXCreateEffect hands valid arguments to this function instead of failing, so
// tests can run the callers' paths for compiled effects. Null restores the failure.
using EffectFactory = HRESULT (*)(ID3DXEffect** effect);
void SetEffectFactory(EffectFactory factory);
}  // namespace platform::test
