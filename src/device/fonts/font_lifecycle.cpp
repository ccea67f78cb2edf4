// Ties the fonts to the device's life: GDI+ starts with the device, glyph textures are copied
// again after every reset, and every font goes before the device does.
#include "device/fonts/font_lifecycle.h"

#include "device/d3d/d3d_application.h"
#include "device/fonts/d3d_font.h"
#include "device/fonts/gdiplus_shared.h"

namespace device_fonts {

namespace {
void RestoreAfterReset(int, int, void*) { D3DFont::RestoreTextures(); }
void ReleaseFonts() { D3DFont::ReleaseAll(); }
}  // namespace

void RegisterFontDestroyStep() {
  static const bool registered =
      (tovrane::D3DApplication::AddDestroyStep(tovrane::D3DDestroyStage::BeforeLiveSets, ReleaseFonts), true);
  (void)registered;
}

bool StartFonts() {
  const bool started = GdiplusStartupShared();
  tovrane::D3DApplication::RemoveResetCallback(RestoreAfterReset, nullptr);
  tovrane::D3DApplication::AddResetCallback(RestoreAfterReset, nullptr);
  RegisterFontDestroyStep();
  return started;
}

void StopFonts() {
  tovrane::D3DApplication::RemoveResetCallback(RestoreAfterReset, nullptr);
  GdiplusShutdownShared();
}

}  // namespace device_fonts
