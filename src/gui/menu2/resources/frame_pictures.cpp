// The frame pictures by weak table.
#include "gui/menu2/resources/frame_pictures.h"

#include <array>
#include <string>

#include "device/d3d/device_lock.h"
#include "gui/menu2/base/draw_scopes.h"
#include "tlib/releaser.h"
#include "platform/files/paths.h"
#include "tlib/files/file_names.h"

namespace menu2 {
namespace {

// Hands out six named pictures through a table of weak pointers, so the table itself keeps no
// texture alive. A request first tries to revive the table's entry and only then loads by name,
// recording the result for later requests. Lookup, load and recording happen under one device
// lock, so two threads cannot load the same picture twice.
constexpr std::size_t kPathCapacity = 0x8000;

struct picture_entry_t {
  const char16_t* name;
  std::weak_ptr<tovrane::D3DTexture> picture;
};

std::array<picture_entry_t, kFramePictureCount>& Table() {
  static std::array<picture_entry_t, kFramePictureCount> table{{{u"frame0", {}},
                                                                {u"frame1", {}},
                                                                {u"frame2", {}},
                                                                {u"frame3", {}},
                                                                {u"frame4", {}},
                                                                {u"frame5", {}}}};
  return table;
}

}  // namespace

texture_ptr LoadFramePicture(const char16_t* const name) {
  if (!name || !*name) return {};
  // The string keeps its full length with zeros after the name, so only c_str() gives the path,
  // not size().
  std::u16string path(kPathCapacity, u'\0');
  if (PathIsRelativeW(name)) {
    if (FAILED(CreateFileNameTo(path.data(), kPathCapacity, ResourceFileNames, kPictureFileKind, name))) return {};
  } else {
    path.assign(name);
  }
  tovrane::D3DTexture* texture = nullptr;
  {
    // GetFramePicture already holds this lock when it calls here, so the same thread takes it
    // twice; direct callers need it taken here.
    const tovrane::DeviceLockScope lock;
    const divisor_holder_t divisor(true);
    tovrane::D3D_LoadTexture(path.c_str(), &texture, 0, 0, D3DFMT_UNKNOWN, D3DPOOL_DEFAULT);
  }
  if (!texture) return {};
  return texture_ptr(texture, smart_ptr::releaser_t{});
}

texture_ptr GetFramePicture(const int index) {
  if (index < 0 || index >= kFramePictureCount) return {};
  const tovrane::DeviceLockScope lock;
  picture_entry_t& entry = Table()[static_cast<std::size_t>(index)];
  if (texture_ptr live = entry.picture.lock()) return live;
  texture_ptr loaded = LoadFramePicture(entry.name);
  entry.picture = loaded;
  return loaded;
}

}  // namespace menu2
