// Glyph quads gathered into one draw: consecutive quads from one texture under one filtering
// go to the device as a single indexed triangle list. The texture-stage and sampler settings
// the draws need (constant white colour for A8 textures, linear filtering) are set when a draw
// first needs them and put back by Restore, not around every draw. Quads are submitted in the
// order they were added, except that with reordering (32-bit targets) quads of two textures
// (the ASCII sheet and the glyph cache, word by word) gather in two runs at once: a quad that
// overlaps a pending quad of the other run submits that run first, so quads that share a pixel
// are still drawn in the order they were added. The caller submits before anything that
// changes what the pending quads would draw (a changed glyph texture) and restores before
// other draws (icons).
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "device/fonts/text_quads.h"
#include "platform/d3d9/d3d9.h"

namespace device_fonts {

class TextBatch {
 public:
  // With reordering, quads of two textures may gather at once (see above).
  TextBatch(IDirect3DDevice9* device, bool reordering);
  ~TextBatch();  // submits what is pending and restores the settings
  TextBatch(const TextBatch&) = delete;
  TextBatch& operator=(const TextBatch&) = delete;

  // Makes the quads that follow come from `texture` under point (false) or linear (true)
  // filtering; pending quads of another texture or filtering are submitted first.
  void Use(IDirect3DTexture9* texture, bool filtered);
  // Adds the quad of `dest` at every offset (see AppendTextQuad) with texel rectangle `texels`.
  void Add(const TextRect& dest, const float (*offsets)[2], int offset_count, const TextRect& texels,
           std::uint32_t colour, float z, float rotation);
  // Draws every pending quad.
  void Submit();
  // The quads added so far belong to a draw that has ended. On a 16-bit target, which rounds
  // what each draw call drew before a later call blends with it, a later quad that may meet
  // one of them goes to the device in a later call, as if that draw had been submitted alone.
  void EndDraw();
  // Draws the pending quads and puts back the device settings the draws changed.
  void Restore();
  // The first failure of a draw since the batch began, else S_OK.
  HRESULT Result() const { return result_; }

 private:
  // Pending quads of one texture and filtering.
  struct Run {
    IDirect3DTexture9* texture = nullptr;
    bool filtered = false;
    bool a8 = false;
    float width = 1, height = 1;  // of the texture, in texels
    std::vector<TextVertex> vertices;
    std::vector<TextRect> boxes;  // the pixels each glyph's quads may touch
    std::size_t quads = 0, glyphs = 0;
  };

  IDirect3DDevice9* device_;
  const bool reordering_;
  Run runs_[2];
  int current_ = 0;  // the run quads are added to
  std::size_t ended_ = 0;  // without reordering: the current run's boxes of ended draws
  // The settings in force on the device, and the caller's values they replaced.
  bool a8_set_ = false, filtered_set_ = false;
  DWORD saved_arg_ = 0, saved_constant_ = 0, saved_min_ = 0, saved_mag_ = 0;
  HRESULT result_ = S_OK;

  void Submit(Run& run);
  void SubmitBefore(Run& run, std::size_t first, std::size_t quads);
  void Set(bool a8, bool filtered);
};

// Whether a texel of alpha 0 drawn under the device's settings leaves the render target as it
// is: source-alpha blending (alpha alike) of a source whose alpha is the texture's, from the
// first stage alone, writing no depth or stencil. Then the clear texels around a glyph's ink
// need not be drawn.
bool ClearTexelsKeepTarget(IDirect3DDevice9* device);

namespace test {
// The most glyphs (each with its quads at every offset) one draw takes; 1 draws glyph by
// glyph, as without batching. At least 1.
void SetTextBatchLimit(std::size_t glyphs);
// false: ClearTexelsKeepTarget says no whatever the settings (glyphs drawn as whole cells).
void SetInkDrawing(bool on);
}  // namespace test

}  // namespace device_fonts
