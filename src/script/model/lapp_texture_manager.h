// The model textures: loaded through the device layer's texture cache (a texture already loaded
// is shared, one more reference), each with a record of its id, size and file. Main thread only.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/d3d9/d3d9.h"

namespace tovrane {
class D3DTexture;
}

namespace tovrane::script {

struct LAppTextureInfo {
  std::uint64_t id = 0;
  std::uint32_t width = 0, height = 0;
  std::u16string file_name;
};

class LAppTextureManager {
 public:
  LAppTextureManager() = default;
  // The textures are released by ReleaseTextures at shut-down, before the device goes.
  ~LAppTextureManager() = default;
  LAppTextureManager(const LAppTextureManager&) = delete;
  LAppTextureManager& operator=(const LAppTextureManager&) = delete;

  // The texture of a file: the cached one with one more reference, else loaded with
  // `texture_option` mip levels while the mip-map switch is on (else 1). Null, with the line
  // "Texture Load Error : <path>", when there is no picture.
  const LAppTextureInfo* CreateTextureFromPngFile(const std::u16string& path, std::int32_t texture_option);
  // Releases the record with that id, its texture and handle.
  void ReleaseTexture(std::uint64_t id);
  void ReleaseTextures();

  // The Direct3D texture of a record, or null.
  IDirect3DTexture9* GetTexture(std::uint64_t id) const;
  const LAppTextureInfo* GetTextureInfo(std::uint64_t id) const;
  std::size_t size() const { return records_.size(); }

 private:
  std::vector<IDirect3DTexture9*> textures_;
  std::vector<std::unique_ptr<LAppTextureInfo>> records_;
  std::vector<D3DTexture*> handles_;
  std::uint64_t next_id_ = 1;
};

LAppTextureManager& GetLAppTextureManager();

}  // namespace tovrane::script
