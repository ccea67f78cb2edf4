// Text draws made one after another with nothing else drawn and no device setting changed
// between them (the two passes of a message line): they look at the render target and at the
// settings that decide drawing glyphs from their ink alone once, and share one batch, so the
// quads of consecutive draws go to the device together and the settings the quads need are set
// once and put back when the scope ends. A draw in a scope may leave its last quads pending: a
// failure to draw them is reported by a later draw of the scope. Scopes open on a thread are
// known to the glyph cache, which has their quads drawn before a cell changes glyph.
#pragma once

#include <optional>

#include "device/fonts/text_batch.h"
#include "platform/d3d9/d3d9.h"

namespace device_fonts {

class TextDrawScope {
 public:
  // Looks at the device's render target (a null device fails with D3DERR_INVALIDCALL).
  explicit TextDrawScope(IDirect3DDevice9* device);
  ~TextDrawScope();  // the batch draws what is pending and puts back the settings
  TextDrawScope(const TextDrawScope&) = delete;
  TextDrawScope& operator=(const TextDrawScope&) = delete;

  IDirect3DDevice9* Device() const { return device_; }
  // The failure of looking at the render target, else S_OK; only then do Target and Batch hold.
  HRESULT TargetResult() const { return target_result_; }
  const D3DSURFACE_DESC& Target() const { return target_; }
  TextBatch& Batch() { return *batch_; }

  // Whether glyph quads drawn one texel a pixel at these offsets may be cut to their ink: clear
  // texels keep the target (ClearTexelsKeepTarget) and every pixel takes the one texel the quad
  // puts there. The caller's settings are read at the first ask and kept for the scope.
  bool InkAlone(const float (*offsets)[2], int offset_count);
  // Something other than text was drawn (an icon): the next InkAlone reads the settings again.
  void SettingsChanged() { settings_read_ = false; }

  // Draws the pending quads of every scope open on the thread, the first opened first: a
  // glyph-cache cell is about to take another glyph (a measure between draws may fill one).
  static void SubmitOpenScopes();

 private:
  static void SubmitFrom(TextDrawScope* scope);  // it and the scopes it is inside, outermost first

  IDirect3DDevice9* device_;
  TextDrawScope* enclosing_;  // the scope open on the thread when this one opened
  HRESULT target_result_ = S_OK;
  D3DSURFACE_DESC target_{};
  std::optional<TextBatch> batch_;
  bool settings_read_ = false;
  bool keeps_target_ = false;    // clear texels keep the target
  bool own_coordinates_ = false;  // the quads' own texture coordinates, untransformed
  bool point_filtered_ = false;
};

}  // namespace device_fonts
