// Screenshots: the logical-screen part of the current render target saved as a picture in the
// format of "CaptureFormat", to a path the caller gives or under an automatic name in the
// user folder "ss". Main thread only (it reads the device).
#pragma once

#include <cstddef>
#include <string>

#include "platform/kernel/types.h"

namespace tovrane::shell {

// The capacity of a screenshot path buffer, in units.
inline constexpr std::size_t kScreenshotPathUnits = 32768;

// The file extension of a capture format: 0 ".bmp", 1 ".jpg", 3 ".png", 4 ".dds", 6 ".dib",
// any other ".".
const WCHAR* CaptureExtension(int format);

// path: a buffer of kScreenshotPathUnits units, or null. A path in it is written with the
// format's extension added when it has none (the buffer stays as it was); with an empty
// buffer or none, the picture goes to "ss\yymmdd_hhmmss<ext>" of the user folder, "(1)",
// "(2)" ... added before the extension while that name is taken, and an empty buffer receives
// the full path. False (nothing logged) when the picture could not be saved.
bool CaptureScreenshot(WCHAR* path);
// The same with an automatic name, the written path returned: the window procedure's F12.
bool CaptureScreenshotAutomatic(std::u16string* path);

}  // namespace tovrane::shell
