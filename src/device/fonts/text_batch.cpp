// Gathering glyph quads into one draw per texture and filtering.
#include "device/fonts/text_batch.h"

#include <algorithm>
#include <vector>

#include "tlib/sys/log.h"
#include "tlib/sys/result_codes.h"

namespace device_fonts {
namespace {

constexpr std::size_t kMostQuads = 65536 / 4;  // 16-bit indices
std::size_t batch_limit = kMostQuads;
bool ink_drawing = true;

// Kept between draws so that a frame of text allocates nothing; a batch made while another
// is open on the thread starts with empty memory of its own.
thread_local std::vector<TextVertex> spare_vertices;
thread_local std::vector<std::uint16_t> indices;

void GrowIndices(std::size_t quads) {
  for (std::size_t q = indices.size() / 6; q < quads; ++q) {
    const auto b = static_cast<std::uint16_t>(4 * q);
    indices.insert(indices.end(), {b, std::uint16_t(b + 1), std::uint16_t(b + 3), std::uint16_t(b + 3),
                                   std::uint16_t(b + 2), b});
  }
}

}  // namespace

TextBatch::TextBatch(IDirect3DDevice9* device) : device_(device) { vertices_.swap(spare_vertices); }

TextBatch::~TextBatch() {
  Restore();
  vertices_.clear();
  if (vertices_.capacity() > spare_vertices.capacity()) vertices_.swap(spare_vertices);
}

void TextBatch::Use(IDirect3DTexture9* texture, bool filtered) {
  if (texture == texture_ && filtered == filtered_) return;
  Submit();
  texture_ = texture;
  filtered_ = filtered;
  D3DSURFACE_DESC desc{};
  texture->GetLevelDesc(0, &desc);
  a8_ = desc.Format == D3DFMT_A8;
  width_ = desc.Width ? static_cast<float>(desc.Width) : 1.0f;
  height_ = desc.Height ? static_cast<float>(desc.Height) : 1.0f;
}

void TextBatch::Add(const TextRect& dest, const float (*offsets)[2], int offset_count, const TextRect& texels,
                    std::uint32_t colour, float z, float rotation) {
  const auto count = static_cast<std::size_t>(std::max(offset_count, 0));
  if (quads_ + count > kMostQuads) Submit();
  const TextRect uv{texels.left / width_, texels.top / height_, texels.right / width_, texels.bottom / height_};
  for (std::size_t i = 0; i < count; ++i) AppendTextQuad(vertices_, dest, offsets[i][0], offsets[i][1], uv, colour, z, rotation);
  quads_ += count;
  if (++glyphs_ >= batch_limit) Submit();
}

// One draw of the pending quads under the settings their texture and filtering need.
void TextBatch::Submit() {
  if (quads_ == 0) return;
  Set(a8_, filtered_);
  GrowIndices(quads_);
  const HRESULT set = device_->SetTexture(0, texture_);
  if (FAILED(set)) LogPrintfA("%s: %s", "D3D_SetTexture", GetHResultText(set));
  device_->SetFVF(kTextVertexFormat);
  const auto count = static_cast<UINT>(vertices_.size());
  const HRESULT drawn = device_->DrawIndexedPrimitiveUP(D3DPT_TRIANGLELIST, 0, count, count / 2, indices.data(),
                                                        D3DFMT_INDEX16, vertices_.data(), sizeof(TextVertex));
  if (FAILED(drawn) && SUCCEEDED(result_)) result_ = drawn;
  vertices_.clear();
  quads_ = 0;
  glyphs_ = 0;
}

void TextBatch::Restore() {
  Submit();
  Set(false, false);
}

// A8 texels are coverage: the colour comes from a white constant. Filtered text (scaled or
// transformed) is sampled linearly.
void TextBatch::Set(bool a8, bool filtered) {
  if (a8 != a8_set_) {
    if (a8) {
      device_->GetTextureStageState(0, D3DTSS_COLORARG1, &saved_arg_);
      device_->GetTextureStageState(0, D3DTSS_CONSTANT, &saved_constant_);
      device_->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_CONSTANT);
      device_->SetTextureStageState(0, D3DTSS_CONSTANT, 0xFFFFFFFF);
    } else {
      device_->SetTextureStageState(0, D3DTSS_COLORARG1, saved_arg_);
      device_->SetTextureStageState(0, D3DTSS_CONSTANT, saved_constant_);
    }
    a8_set_ = a8;
  }
  if (filtered != filtered_set_) {
    if (filtered) {
      device_->GetSamplerState(0, D3DSAMP_MINFILTER, &saved_min_);
      device_->GetSamplerState(0, D3DSAMP_MAGFILTER, &saved_mag_);
      device_->SetSamplerState(0, D3DSAMP_MINFILTER, D3DTEXF_LINEAR);
      device_->SetSamplerState(0, D3DSAMP_MAGFILTER, D3DTEXF_LINEAR);
    } else {
      device_->SetSamplerState(0, D3DSAMP_MINFILTER, saved_min_);
      device_->SetSamplerState(0, D3DSAMP_MAGFILTER, saved_mag_);
    }
    filtered_set_ = filtered;
  }
}

bool ClearTexelsKeepTarget(IDirect3DDevice9* device) {
  if (!ink_drawing) return false;
  const auto render = [&](D3DRENDERSTATETYPE state) {
    DWORD value = 0;
    device->GetRenderState(state, &value);
    return value;
  };
  const auto stage = [&](DWORD index, D3DTEXTURESTAGESTATETYPE state) {
    DWORD value = 0;
    device->GetTextureStageState(index, state, &value);
    return value;
  };
  if (!render(D3DRS_ALPHABLENDENABLE) || render(D3DRS_SRCBLEND) != D3DBLEND_SRCALPHA ||
      render(D3DRS_DESTBLEND) != D3DBLEND_INVSRCALPHA || render(D3DRS_BLENDOP) != D3DBLENDOP_ADD)
    return false;
  if (render(D3DRS_SEPARATEALPHABLENDENABLE) &&
      (render(D3DRS_SRCBLENDALPHA) != D3DBLEND_SRCALPHA || render(D3DRS_DESTBLENDALPHA) != D3DBLEND_INVSRCALPHA ||
       render(D3DRS_BLENDOPALPHA) != D3DBLENDOP_ADD))
    return false;
  if (stage(1, D3DTSS_COLOROP) != D3DTOP_DISABLE) return false;
  const DWORD op = stage(0, D3DTSS_ALPHAOP);
  const bool first = stage(0, D3DTSS_ALPHAARG1) == D3DTA_TEXTURE, second = stage(0, D3DTSS_ALPHAARG2) == D3DTA_TEXTURE;
  return (op == D3DTOP_SELECTARG1 && first) || (op == D3DTOP_SELECTARG2 && second) ||
         (op == D3DTOP_MODULATE && (first || second));
}

namespace test {
void SetTextBatchLimit(std::size_t glyphs) { batch_limit = std::max<std::size_t>(glyphs, 1); }
void SetInkDrawing(bool on) { ink_drawing = on; }
}  // namespace test

}  // namespace device_fonts
