// Glyph quads gathered into one draw: consecutive quads from one texture under one filtering
// go to the device as a single indexed triangle list, with the texture-stage and sampler
// settings they need set once around it. Quads are submitted in the order they were added;
// the caller submits before anything that changes what the pending quads would draw (other
// draws, a changed glyph texture).
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "device/fonts/text_quads.h"
#include "platform/d3d9/d3d9.h"

namespace device_fonts {

class TextBatch {
 public:
  explicit TextBatch(IDirect3DDevice9* device);
  ~TextBatch();  // submits what is pending
  TextBatch(const TextBatch&) = delete;
  TextBatch& operator=(const TextBatch&) = delete;

  // Makes the quads that follow come from `texture` under point (false) or linear (true)
  // filtering; pending quads of another texture or filtering are submitted first.
  void Use(IDirect3DTexture9* texture, bool filtered);
  // The used texture's size in texels (1 for an empty side), for texture coordinates.
  float Width() const { return width_; }
  float Height() const { return height_; }
  // Adds the quad of `dest` at every offset (see AppendTextQuad) with texel rectangle `texels`.
  void Add(const TextRect& dest, const float (*offsets)[2], int offset_count, const TextRect& texels,
           std::uint32_t colour, float z, float rotation);
  // Draws the pending quads.
  void Submit();
  // The first failure of a draw since the batch began, else S_OK.
  HRESULT Result() const { return result_; }

 private:
  IDirect3DDevice9* device_;
  IDirect3DTexture9* texture_ = nullptr;
  bool filtered_ = false;
  bool a8_ = false;
  float width_ = 1, height_ = 1;
  std::vector<TextVertex> vertices_;
  std::size_t quads_ = 0, glyphs_ = 0;
  HRESULT result_ = S_OK;
};

namespace test {
// The most glyphs (each with its quads at every offset) one draw takes; 1 draws glyph by
// glyph, as without batching. At least 1.
void SetTextBatchLimit(std::size_t glyphs);
}  // namespace test

}  // namespace device_fonts
