// Gathering glyph quads into one draw per texture and filtering.
#include "device/fonts/text_batch.h"

#include <algorithm>
#include <vector>

#include "tlib/sys/log.h"
#include "tlib/sys/result_codes.h"

namespace device_fonts {
namespace {

constexpr std::size_t kMostQuads = 65536 / 4;  // 16-bit indices
constexpr std::size_t kMostBoxes = 64;  // of a run searched for an overlap
std::size_t batch_limit = kMostQuads;
bool ink_drawing = true;

// Kept between draws so that a frame of text allocates nothing; a batch made while another
// is open on the thread starts with empty memory of its own.
thread_local std::vector<TextVertex> spare_vertices[2];
thread_local std::vector<TextRect> spare_boxes[2];
thread_local std::vector<std::uint16_t> indices;

void GrowIndices(std::size_t quads) {
  for (std::size_t q = indices.size() / 6; q < quads; ++q) {
    const auto b = static_cast<std::uint16_t>(4 * q);
    indices.insert(indices.end(), {b, std::uint16_t(b + 1), std::uint16_t(b + 3), std::uint16_t(b + 3),
                                   std::uint16_t(b + 2), b});
  }
}

}  // namespace

TextBatch::TextBatch(IDirect3DDevice9* device, bool reordering) : device_(device), reordering_(reordering) {
  for (int i = 0; i < 2; ++i) {
    runs_[i].vertices.swap(spare_vertices[i]);
    runs_[i].boxes.swap(spare_boxes[i]);
  }
}

TextBatch::~TextBatch() {
  Restore();
  for (int i = 0; i < 2; ++i) {
    runs_[i].vertices.clear();
    runs_[i].boxes.clear();
    if (runs_[i].vertices.capacity() > spare_vertices[i].capacity()) runs_[i].vertices.swap(spare_vertices[i]);
    if (runs_[i].boxes.capacity() > spare_boxes[i].capacity()) runs_[i].boxes.swap(spare_boxes[i]);
  }
}

void TextBatch::Use(IDirect3DTexture9* texture, bool filtered) {
  const auto holds = [&](const Run& run) { return run.texture == texture && run.filtered == filtered; };
  if (holds(runs_[current_])) return;
  const int other = 1 - current_;
  if (!reordering_) {
    Submit(runs_[current_]);
  } else if (holds(runs_[other])) {
    current_ = other;
    return;
  } else {
    Submit(runs_[other]);  // the older run of the two makes room
    current_ = other;
  }
  Run& run = runs_[current_];
  run.texture = texture;
  run.filtered = filtered;
  D3DSURFACE_DESC desc{};
  texture->GetLevelDesc(0, &desc);
  run.a8 = desc.Format == D3DFMT_A8;
  run.width = desc.Width ? static_cast<float>(desc.Width) : 1.0f;
  run.height = desc.Height ? static_cast<float>(desc.Height) : 1.0f;
}

void TextBatch::Add(const TextRect& dest, const float (*offsets)[2], int offset_count, const TextRect& texels,
                    std::uint32_t colour, float z, float rotation) {
  Run& run = runs_[current_];
  const auto count = static_cast<std::size_t>(std::max(offset_count, 0));
  if (run.quads + count > kMostQuads) Submit(run);
  const TextRect uv{texels.left / run.width, texels.top / run.height, texels.right / run.width,
                    texels.bottom / run.height};
  const std::size_t first = run.vertices.size();
  for (std::size_t i = 0; i < count; ++i)
    AppendTextQuad(run.vertices, dest, offsets[i][0], offsets[i][1], uv, colour, z, rotation);
  run.quads += count;
  ++run.glyphs;
  if (count != 0) {
    // Every pixel the quads may touch, a pixel wider on each side than their corners reach.
    TextRect box{run.vertices[first].x, run.vertices[first].y, run.vertices[first].x, run.vertices[first].y};
    for (std::size_t i = first; i < run.vertices.size(); ++i) {
      box = {std::min(box.left, run.vertices[i].x), std::min(box.top, run.vertices[i].y),
             std::max(box.right, run.vertices[i].x), std::max(box.bottom, run.vertices[i].y)};
    }
    box = {box.left - 1, box.top - 1, box.right + 1, box.bottom + 1};
    const auto overlaps = [&](const TextRect& b) {
      return b.left < box.right && box.left < b.right && b.top < box.bottom && box.top < b.bottom;
    };
    // Not a number overlaps everything; a long run is submitted rather than searched.
    const bool known = box.left <= box.right && box.top <= box.bottom;
    if (reordering_) {
      Run& other = runs_[1 - current_];
      if (other.quads != 0 && (!known || other.boxes.size() >= kMostBoxes ||
                               std::any_of(other.boxes.begin(), other.boxes.end(), overlaps)))
        Submit(other);
    } else if (ended_ != 0 &&
               (!known || ended_ >= kMostBoxes || std::any_of(run.boxes.begin(), run.boxes.begin() + ended_, overlaps))) {
      SubmitBefore(run, first, count);
    }
    run.boxes.push_back(box);
  }
  if (run.glyphs >= batch_limit) Submit(run);
}

void TextBatch::EndDraw() {
  if (!reordering_) ended_ = runs_[current_].boxes.size();
}

// The glyph whose quads start at vertex `first` goes to the device in a later call than the
// quads before it.
void TextBatch::SubmitBefore(Run& run, const std::size_t first, const std::size_t quads) {
  thread_local std::vector<TextVertex> held;
  held.assign(run.vertices.begin() + static_cast<std::ptrdiff_t>(first), run.vertices.end());
  run.vertices.resize(first);
  run.quads -= quads;
  --run.glyphs;
  Submit(run);
  run.vertices.insert(run.vertices.end(), held.begin(), held.end());
  run.quads = quads;
  run.glyphs = 1;
}

void TextBatch::Submit() {
  // Pending quads of the two runs share no pixel: their order does not matter.
  Submit(runs_[1 - current_]);
  Submit(runs_[current_]);
}

// One draw of the run's quads under the settings its texture and filtering need.
void TextBatch::Submit(Run& run) {
  if (run.quads == 0) return;
  Set(run.a8, run.filtered);
  GrowIndices(run.quads);
  const HRESULT set = device_->SetTexture(0, run.texture);
  if (FAILED(set)) LogPrintfA("%s: %s", "D3D_SetTexture", GetHResultText(set));
  device_->SetFVF(kTextVertexFormat);
  const auto count = static_cast<UINT>(run.vertices.size());
  const HRESULT drawn = device_->DrawIndexedPrimitiveUP(D3DPT_TRIANGLELIST, 0, count, count / 2, indices.data(),
                                                        D3DFMT_INDEX16, run.vertices.data(), sizeof(TextVertex));
  if (FAILED(drawn) && SUCCEEDED(result_)) result_ = drawn;
  run.vertices.clear();
  run.boxes.clear();
  run.quads = 0;
  run.glyphs = 0;
  if (&run == &runs_[current_]) ended_ = 0;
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
  // A clear texel that passes the tests still writes depth and stencil.
  if (render(D3DRS_STENCILENABLE) || (render(D3DRS_ZENABLE) != D3DZB_FALSE && render(D3DRS_ZWRITEENABLE))) {
    IDirect3DSurface9* depth = nullptr;
    if (SUCCEEDED(device->GetDepthStencilSurface(&depth)) && depth) {
      depth->Release();
      return false;
    }
  }
  if (stage(0, D3DTSS_COLOROP) == D3DTOP_DISABLE || stage(0, D3DTSS_RESULTARG) != D3DTA_CURRENT ||
      stage(1, D3DTSS_COLOROP) != D3DTOP_DISABLE)
    return false;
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
