// One look at the render target and the text settings for a row of text draws.
#include "device/fonts/text_draw_scope.h"

#include <algorithm>
#include <cmath>

namespace device_fonts {

namespace {
thread_local TextDrawScope* innermost_scope = nullptr;
}  // namespace

TextDrawScope::TextDrawScope(IDirect3DDevice9* device) : device_(device), enclosing_(innermost_scope) {
  innermost_scope = this;
  IDirect3DSurface9* target = nullptr;
  target_result_ = device ? device->GetRenderTarget(0, &target) : D3DERR_INVALIDCALL;
  if (SUCCEEDED(target_result_)) {
    target_result_ = target->GetDesc(&target_);
    target->Release();
  }
  // Quads of the two textures may gather at once where each draw call does not round the
  // target on its own (16-bit targets do).
  if (SUCCEEDED(target_result_))
    batch_.emplace(device, target_.Format == D3DFMT_A8R8G8B8 || target_.Format == D3DFMT_X8R8G8B8);
}

TextDrawScope::~TextDrawScope() { innermost_scope = enclosing_; }

void TextDrawScope::SubmitOpenScopes() { SubmitFrom(innermost_scope); }

void TextDrawScope::SubmitFrom(TextDrawScope* const scope) {
  if (!scope) return;
  SubmitFrom(scope->enclosing_);
  if (scope->batch_) scope->batch_->Submit();
}

bool TextDrawScope::InkAlone(const float (*offsets)[2], int offset_count) {
  if (!settings_read_) {
    settings_read_ = true;
    keeps_target_ = ClearTexelsKeepTarget(device_);
    own_coordinates_ = point_filtered_ = false;
    if (keeps_target_) {
      DWORD coordinates = 0, transform = 0;
      device_->GetTextureStageState(0, D3DTSS_TEXCOORDINDEX, &coordinates);
      device_->GetTextureStageState(0, D3DTSS_TEXTURETRANSFORMFLAGS, &transform);
      own_coordinates_ = coordinates == 0 && transform == D3DTTFF_DISABLE;
      DWORD min = 0, mag = 0;
      device_->GetSamplerState(0, D3DSAMP_MINFILTER, &min);
      device_->GetSamplerState(0, D3DSAMP_MAGFILTER, &mag);
      point_filtered_ = min == D3DTEXF_POINT && mag == D3DTEXF_POINT;
    }
  }
  if (!keeps_target_ || !own_coordinates_) return false;
  // A filter between texels would carry the ink a texel past its bounds, unless every offset
  // is a whole number of pixels.
  return point_filtered_ || std::all_of(offsets, offsets + offset_count, [](const float (&o)[2]) {
           return o[0] == std::floor(o[0]) && o[1] == std::floor(o[1]);
         });
}

}  // namespace device_fonts
