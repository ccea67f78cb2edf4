// Icon sheets for text: a texture cut into equal square cells numbered row by row. One global
// sheet (loaded and released by scripts) and any number of sheets widgets attach to their font.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>

#include "device/d3d/d3d_application.h"
#include "platform/kernel/types.h"

namespace tovrane {
class D3DTexture;
}

struct D3DFont_UserIcon {
  D3DFont_UserIcon() = default;
  // Loads the sheet; a cell size of 0 or larger than the image gives a sheet without cells.
  D3DFont_UserIcon(const WCHAR* path, std::int32_t size);
  D3DFont_UserIcon(tovrane::D3DTexture* texture, std::int32_t columns, std::int32_t rows, std::int32_t size)
      : texture(texture), columns(columns), rows(rows), size(size) {}
  ~D3DFont_UserIcon();
  D3DFont_UserIcon(const D3DFont_UserIcon&) = delete;
  D3DFont_UserIcon& operator=(const D3DFont_UserIcon&) = delete;

  // Draws one cell; a sheet that cannot address cells draws nothing and logs, once per sheet.
  static HRESULT DrawIcon(const D3DFont_UserIcon& sheet, const tovrane::D3DFloatRect& destination, int index,
                          std::uint32_t colour);
  bool HasCells() const { return texture && size > 0 && columns > 0 && rows > 0; }

  tovrane::D3DTexture* texture = nullptr;  // one reference
  std::u16string path;                      // the picture's file; empty without a texture
  std::int32_t columns = 16;
  std::int32_t rows = 16;
  std::int32_t size = 16;
  mutable bool reported_no_cells = false;  // the log has said this sheet cannot draw
};

// Moves a sheet into target, releasing target's previous texture (the source holds its own
// reference, even to the same texture); moving a sheet onto itself does nothing. The source keeps
// no texture and no path afterwards.
void AssignUserIconSheet(D3DFont_UserIcon& target, D3DFont_UserIcon& source);

namespace device_fonts {
// The global sheet; read and written under the font lock.
D3DFont_UserIcon& GlobalUserIcon();
// Sheets shared by widgets asking for the same key; filled under the font lock.
std::map<std::int32_t, std::shared_ptr<D3DFont_UserIcon>>& SharedUserIcons();
// Empties the global sheet and the shared map (shutdown).
void ReleaseUserIconState();
}  // namespace device_fonts
