// Screenshots of the current render target.
#include "shell/screenshot/screenshot.h"

#include <algorithm>
#include <cstring>

#include "app/settings/settings_values.h"
#include "device/d3d/d3d_application.h"
#include "device/d3d/shell_globals.h"
#include "platform/d3dx/d3dx9.h"
#include "platform/files/files.h"
#include "platform/files/paths.h"
#include "platform/kernel/datetime.h"
#include "platform/kernel/format.h"
#include "tlib/files/file_names.h"

namespace tovrane::shell {
namespace {

// Numbered names stop here: a folder holding a million pictures of one second is broken.
constexpr int kLastNumber = 999'999;

// "ss\yymmdd_hhmmss<ext>" of the user folder, numbered while taken; empty when none is free.
std::u16string AutomaticName(const WCHAR* const extension) {
  const std::u16string folder = CreateUserFileName(UserFileNames, 0, u"ss");
  if (folder.empty()) return {};
  SYSTEMTIME now{};
  // Read once, so the stamp stays the same while the numbers below are tried.
  GetLocalTime(&now);
  // 5 March 2024, 09:07:02 gives "\240305_090702".
  const std::u16string stamp = platform::Format(u"\\%02d%02d%02d_%02d%02d%02d", now.wYear % 100, now.wMonth, now.wDay,
                                                now.wHour, now.wMinute, now.wSecond);
  std::u16string name = folder + stamp + extension;
  for (int number = 1; PathFileExistsW(name.c_str()); ++number) {
    // The last name tried is "(999999)"; after it the empty result makes CaptureScreenshot return
    // false.
    if (number > kLastNumber) return {};
    name = folder + stamp + platform::Format(u"(%d)", number) + extension;
  }
  return name;
}

// The caller's path with the extension added when it has none.
std::u16string GivenName(const WCHAR* const path, const WCHAR* const extension) {
  // The search covers at most 32767 units, so a buffer filled without a terminator is not read
  // past its end.
  const std::size_t length = std::find(path, path + kScreenshotPathUnits - 1, u'\0') - path;
  std::u16string name(path, length);
  // PathAddExtensionW writes in place, so room is made first: "shot" with ".png" needs 4 + 4 + 1 =
  // 9 units.
  name.resize(length + std::char_traits<char16_t>::length(extension) + 1);
  PathAddExtensionW(name.data(), extension);
  // Drops the spare nulls, which would otherwise count in size(); a path that already had an
  // extension keeps its old length.
  name.resize(std::char_traits<char16_t>::length(name.c_str()));
  return name;
}

// A bare file name leaves an empty folder and nothing is made. The outcome is not reported:
// without the folder, the save itself fails.
void MakeFolderOf(const std::u16string& file) {
  std::u16string folder = file;
  PathRemoveFileSpecW(folder.data());
  folder.resize(std::char_traits<char16_t>::length(folder.c_str()));
  if (!folder.empty() && GetFileAttributesW(folder.c_str()) == INVALID_FILE_ATTRIBUTES)
    SHCreateDirectoryExW(nullptr, folder.c_str(), nullptr);
}

}  // namespace

const WCHAR* CaptureExtension(const int format) {
  switch (format) {
    case D3DXIFF_BMP: return u".bmp";
    case D3DXIFF_JPG: return u".jpg";
    case D3DXIFF_PNG: return u".png";
    case D3DXIFF_DDS: return u".dds";
    case D3DXIFF_DIB: return u".dib";
    default: return u".";
  }
}

bool CaptureScreenshot(WCHAR* const path) {
  IDirect3DDevice9Ex* const device = GetD3DDevice();
  IDirect3DSurface9* target = nullptr;
  if (!device || FAILED(device->GetRenderTarget(0, &target)) || !target) return false;
  // Read once, so the extension and the saved format agree. An extension in the caller's path does
  // not change the format.
  const int format = Settings().CaptureFormat;
  const WCHAR* const extension = CaptureExtension(format);
  const bool given = path && *path;
  const std::u16string name = given ? GivenName(path, extension) : AutomaticName(extension);
  // Stays a failure when no name was found, so that case still reaches the Release below.
  HRESULT result = E_FAIL;
  if (!name.empty()) {
    MakeFolderOf(name);
    result = D3DXSaveSurfaceToFileW(name.c_str(), static_cast<D3DXIMAGE_FILEFORMAT>(format), target, nullptr,
                                    &ShellGlobals().ScreenRect);
  }
  // GetRenderTarget added a reference; it is given back before either return.
  target->Release();
  if (FAILED(result)) return false;
  // Only an empty buffer receives the name, and only after a successful save.
  if (path && !given) {
    const std::size_t units = std::min(name.size(), kScreenshotPathUnits - 1);
    std::memcpy(path, name.data(), units * sizeof(WCHAR));
    path[units] = 0;
  }
  return true;
}

bool CaptureScreenshotAutomatic(std::u16string* const path) {
  // All nulls, so CaptureScreenshot takes it as an empty path and picks the automatic name.
  std::u16string buffer(kScreenshotPathUnits, u'\0');
  if (!CaptureScreenshot(buffer.data())) return false;
  if (path) *path = buffer.c_str();
  return true;
}

}  // namespace tovrane::shell
