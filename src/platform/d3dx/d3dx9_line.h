// ID3DXLine: screen-space line strips of any width, optionally antialiased and stippled,
// drawn through the device with its states saved and restored around the drawing. The depth
// test and depth writing stay as the caller set them: transformed strips carry their projected
// depth, screen-space ones depth 0.
#pragma once

#include "platform/d3d9/d3d9.h"
#include "platform/d3dx/d3dx9_math.h"

// {D379BA7F-9042-4AC4-9F5E-58192A4C6BD8}
inline constexpr IID IID_ID3DXLine = {0xD379BA7F, 0x9042, 0x4AC4, {0x9F, 0x5E, 0x58, 0x19, 0x2A, 0x4C, 0x6B, 0xD8}};

struct ID3DXLine : IUnknown {
  virtual HRESULT GetDevice(IDirect3DDevice9** device) = 0;
  virtual HRESULT Begin() = 0;
  virtual HRESULT Draw(const D3DXVECTOR2* vertices, DWORD count, D3DCOLOR color) = 0;
  virtual HRESULT DrawTransform(const D3DXVECTOR3* vertices, DWORD count, const D3DXMATRIX* transform,
                                D3DCOLOR color) = 0;
  virtual HRESULT SetPattern(DWORD pattern) = 0;
  virtual DWORD GetPattern() = 0;
  virtual HRESULT SetPatternScale(FLOAT scale) = 0;
  virtual FLOAT GetPatternScale() = 0;
  virtual HRESULT SetWidth(FLOAT width) = 0;
  virtual FLOAT GetWidth() = 0;
  virtual HRESULT SetAntialias(BOOL antialias) = 0;
  virtual BOOL GetAntialias() = 0;
  virtual HRESULT SetGLLines(BOOL gl_lines) = 0;
  virtual BOOL GetGLLines() = 0;
  virtual HRESULT End() = 0;
  virtual HRESULT OnLostDevice() = 0;
  virtual HRESULT OnResetDevice() = 0;
};
using LPD3DXLINE = ID3DXLine*;

HRESULT D3DXCreateLine(IDirect3DDevice9* device, ID3DXLine** line);

namespace platform::test {
// While set to a failure, D3DXCreateLine returns it and makes no line; S_OK clears it.
void SetLineCreationFailure(HRESULT failure);
}  // namespace platform::test
