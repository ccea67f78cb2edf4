// Start and end of the text renderer with the Direct3D application: GDI+ and its brushes,
// the reset listener that re-uploads glyph textures, and the release of every font when the
// application is destroyed.
#pragma once

namespace device_fonts {

// Called when the device is created; true when this call started GDI+.
bool StartFonts();
// Called at exit: removes the reset listener and stops GDI+.
void StopFonts();
// Makes the application's destruction release every font (once per process).
void RegisterFontDestroyStep();

}  // namespace device_fonts
