// Widget textures: a texture handle that loads its file on first use and resolves, once, to
// the Direct3D texture a stage is set to; and the scope that sets a stage from one.
#pragma once

#include <cstdint>
#include <memory>

#include "device/d3d/texture.h"
#include "tlib/text/basic_string.h"

namespace tovrane {

// A shared texture whose last owner gives up the one reference it holds.
using texture_ptr_t = std::shared_ptr<D3DTexture>;
texture_ptr_t make_texture_ptr(D3DTexture* texture);

namespace graphic {

class texture_t {
 public:
  texture_t() = default;
  explicit texture_t(wstring_t name) : file_name(std::move(name)) {}
  virtual ~texture_t();
  texture_t(const texture_t&) = delete;
  texture_t& operator=(const texture_t&) = delete;

  // Fills `texture`; nothing when the load fails.
  virtual void load() = 0;
  // Once: loads and takes the Direct3D texture; a failure is final.
  void resolve();

  wstring_t file_name;
  texture_ptr_t texture;
  void* reserved = nullptr;
  std::int32_t resolution_state = 0;  // 0 not yet, 1 ready, -1 failed
  IDirect3DBaseTexture9* direct3d_texture = nullptr;
};

class file_texture_t : public texture_t {
 public:
  explicit file_texture_t(wstring_t name, const std::int32_t levels = 1)
      : texture_t(std::move(name)), mip_levels(levels) {}
  void load() override;

  std::int32_t mip_levels;
};

// A file texture of that path (null: the empty path), loaded when first resolved.
std::shared_ptr<file_texture_t> make_file_texture(const WCHAR* path);

}  // namespace graphic

// Sets one stage's texture and puts the texture it found back at scope end.
struct scoped_stage_texture_t {
  explicit scoped_stage_texture_t(std::int32_t stage_index);
  ~scoped_stage_texture_t();
  scoped_stage_texture_t(const scoped_stage_texture_t&) = delete;
  scoped_stage_texture_t& operator=(const scoped_stage_texture_t&) = delete;

  // An empty pointer unbinds the stage; a failed texture binds null.
  void set(const std::shared_ptr<graphic::texture_t>& widget_texture);

  std::int32_t stage;
  IDirect3DBaseTexture9* saved_texture = nullptr;
  bool saved = false;
};

}  // namespace tovrane
