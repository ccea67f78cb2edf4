// The imaging factory: turns any picture the D3DX file functions can read (PNG, JPEG, BMP,
// TGA, PPM) into an uncompressed 32-bit BMP in a movable global block, the one job the
// engine's image cache asks of an imaging component. Created like an in-process COM server.
#pragma once

#include "platform/kernel/unknown.h"
#include "platform/windows/clipboard.h"

// {CACAF262-9370-4615-A13B-9F5539DA4C0A}
inline constexpr CLSID CLSID_WICImagingFactory = {
    0xCACAF262, 0x9370, 0x4615, {0xA1, 0x3B, 0x9F, 0x55, 0x39, 0xDA, 0x4C, 0x0A}};
// {EC5EC8A9-C395-4314-9C77-54D7A935FF70}
inline constexpr IID IID_IWICImagingFactory = {
    0xEC5EC8A9, 0xC395, 0x4314, {0x9C, 0x77, 0x54, 0xD7, 0xA9, 0x35, 0xFF, 0x70}};

constexpr HRESULT REGDB_E_CLASSNOTREG = static_cast<HRESULT>(0x80040154u);
constexpr HRESULT WINCODEC_ERR_COMPONENTNOTFOUND = static_cast<HRESULT>(0x88982F50u);
constexpr HRESULT WINCODEC_ERR_BADIMAGE = static_cast<HRESULT>(0x88982F60u);

struct IWICImagingFactory : IUnknown {
  // Decodes frame 0 of the picture and writes it as a BMP (32 bits per pixel, with an alpha
  // mask when the picture has alpha) into a new GMEM_MOVEABLE block the caller frees with
  // GlobalFree. Not a picture: WINCODEC_ERR_COMPONENTNOTFOUND; damaged: WINCODEC_ERR_BADIMAGE;
  // no memory: E_OUTOFMEMORY. DDS files are not pictures for this component.
  virtual HRESULT TranscodeToBmp(const void* data, UINT size, HGLOBAL* block) = 0;
};

// The COM error the compiler-support helpers raise.
class _com_error {
 public:
  explicit _com_error(HRESULT code) : code_(code) {}
  HRESULT Error() const { return code_; }

 private:
  HRESULT code_;
};
[[noreturn]] inline void _com_issue_error(HRESULT code) { throw _com_error(code); }

// Only CLSID_WICImagingFactory with IID_IWICImagingFactory (or IID_IUnknown) exists;
// anything else is REGDB_E_CLASSNOTREG or E_NOINTERFACE.
HRESULT CreateImagingFactory(REFCLSID clsid, REFIID iid, void** object);

namespace platform::test {
// While set, the imaging factory cannot be created (REGDB_E_CLASSNOTREG), as on a machine
// without the component.
void SetImagingFactoryMissing(bool missing);
// Factories alive now (created and not yet released to zero).
int LiveImagingFactories();
}  // namespace platform::test
