// The line object: a strip of points becomes quads across each segment (with a one-pixel
// alpha fringe when antialiased, and only the "on" runs of the stipple pattern), drawn as
// pre-transformed coloured triangles at the points' depth. Begin saves the device states the
// drawing changes and End puts them back, so callers see no difference apart from the pixels;
// the depth states are the caller's, so a transformed strip can be hidden by what stands in
// front of it.
#include "platform/d3dx/d3dx9_line.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <iterator>
#include <vector>

namespace {

// Both draw calls turn their input into a list of screen points and hand it to DrawStrip, which
// walks the segments and keeps a running length so the stipple pattern carries on across corners.
// AddSegment cuts each segment into its lit runs, AddQuad widens each run into triangles, and the
// whole list goes to the device in one DrawPrimitiveUP call. Outside a Begin/End pair DrawStrip
// opens and closes one itself, so a caller with several strips saves state traffic by calling
// Begin first. The saved state lives in the object between Begin and End, which is why the pair
// does not nest.
struct LineVertex {
  float x, y, z, rhw;
  D3DCOLOR color;
};

// Must describe LineVertex field by field: x, y, z and rhw first, then the diffuse colour.
constexpr DWORD kLineFvf = D3DFVF_XYZRHW | D3DFVF_DIFFUSE;

// Each entry shares its index with saved_, and this list has to cover every render state
// SetLineStates changes; one set there but missing here would leak into the caller's drawing.
constexpr D3DRENDERSTATETYPE kSavedStates[] = {
    D3DRS_ALPHABLENDENABLE, D3DRS_SRCBLEND,      D3DRS_DESTBLEND,         D3DRS_BLENDOP,  D3DRS_SEPARATEALPHABLENDENABLE,
    D3DRS_ALPHATESTENABLE,  D3DRS_CULLMODE,      D3DRS_LIGHTING,          D3DRS_FOGENABLE,
    D3DRS_STENCILENABLE,    D3DRS_COLORWRITEENABLE, D3DRS_FILLMODE,       D3DRS_SHADEMODE};

// A point of a strip on the screen with its depth (0 for screen-space strips).
struct ScreenPoint {
  float x, y, z;
};

// Process-wide override for D3DXCreateLine: a failing code makes each creation return it until a
// succeeding code is set again.
HRESULT g_creation_failure = S_OK;

constexpr D3DTEXTURESTAGESTATETYPE kSavedStageStates[] = {D3DTSS_COLOROP, D3DTSS_COLORARG1, D3DTSS_ALPHAOP,
                                                          D3DTSS_ALPHAARG1};

D3DCOLOR WithAlpha(D3DCOLOR c, float scale) {
  const float a = static_cast<float>(c >> 24) * scale;
  const auto byte = static_cast<DWORD>(a < 0 ? 0 : (a > 255 ? 255 : a + 0.5f));
  return (c & 0x00FFFFFFu) | (byte << 24);
}

class Line final : public ID3DXLine {
 public:
  // Holds a device reference for the object's whole life; the destructor gives it back.
  explicit Line(IDirect3DDevice9* device) : device_(device) { device_->AddRef(); }

  HRESULT QueryInterface(REFIID riid, void** object) override {
    if (!object) return E_POINTER;
    if (riid == IID_IUnknown || riid == IID_ID3DXLine) {
      AddRef();
      *object = static_cast<ID3DXLine*>(this);
      return S_OK;
    }
    *object = nullptr;
    return E_NOINTERFACE;
  }
  ULONG AddRef() override { return ++refs_; }
  ULONG Release() override {
    // The count is copied first because refs_ no longer exists once the object is deleted.
    const ULONG left = --refs_;
    if (left == 0) delete this;
    return left;
  }

  HRESULT GetDevice(IDirect3DDevice9** device) override {
    if (!device) return D3DERR_INVALIDCALL;
    device_->AddRef();
    *device = device_;
    return D3D_OK;
  }

  HRESULT Begin() override {
    // A second Begin would save the line's own states over the caller's, and End could then no
    // longer bring those back.
    if (begun_) return D3DERR_INVALIDCALL;
    SaveStates();
    SetLineStates();
    begun_ = true;
    return D3D_OK;
  }

  HRESULT End() override {
    if (!begun_) return D3DERR_INVALIDCALL;
    RestoreStates();
    begun_ = false;
    return D3D_OK;
  }

  HRESULT Draw(const D3DXVECTOR2* vertices, DWORD count, D3DCOLOR color) override {
    // A null list is an error whatever the count; a valid list with fewer than two points draws
    // nothing and succeeds.
    if (!vertices || count < 2) return count < 2 && vertices ? D3D_OK : D3DERR_INVALIDCALL;
    std::vector<ScreenPoint> points;
    points.reserve(count);
    for (DWORD i = 0; i < count; ++i) points.push_back({vertices[i].x, vertices[i].y, 0.0f});
    return DrawStrip(points, color);
  }

  // Projects the points into the current viewport and draws them as one strip. A single point with
  // w at or below zero drops the entire strip, since segments are not clipped against the eye
  // plane.
  HRESULT DrawTransform(const D3DXVECTOR3* vertices, DWORD count, const D3DXMATRIX* transform, D3DCOLOR color) override {
    if (!vertices || !transform) return D3DERR_INVALIDCALL;
    if (count < 2) return D3D_OK;
    D3DVIEWPORT9 vp{};
    if (FAILED(device_->GetViewport(&vp))) return D3DERR_INVALIDCALL;
    std::vector<ScreenPoint> points;
    points.reserve(count);
    for (DWORD i = 0; i < count; ++i) {
      D3DXVECTOR4 clip;
      D3DXVec3Transform(&clip, &vertices[i], transform);
      if (clip.w <= 0.0f) return D3D_OK;  // behind the eye: nothing sensible to draw
      // Maps clip space to pixels, with y flipped because screen y grows downwards. In a 640x480
      // viewport at the origin, x/w = 0.5 and y/w = 0.5 land on (480, 120).
      points.push_back({static_cast<float>(vp.X) + (1.0f + clip.x / clip.w) * static_cast<float>(vp.Width) * 0.5f,
                        static_cast<float>(vp.Y) + (1.0f - clip.y / clip.w) * static_cast<float>(vp.Height) * 0.5f,
                        vp.MinZ + clip.z / clip.w * (vp.MaxZ - vp.MinZ)});
    }
    return DrawStrip(points, color);
  }

  HRESULT SetPattern(DWORD pattern) override {
    pattern_ = pattern;
    return D3D_OK;
  }
  DWORD GetPattern() override { return pattern_; }
  HRESULT SetPatternScale(FLOAT scale) override {
    patternScale_ = scale;
    return D3D_OK;
  }
  FLOAT GetPatternScale() override { return patternScale_; }
  HRESULT SetWidth(FLOAT width) override {
    // Written as a negated comparison so that NaN is refused along with zero and negative widths.
    if (!(width > 0.0f)) return D3DERR_INVALIDCALL;
    width_ = width;
    return D3D_OK;
  }
  FLOAT GetWidth() override { return width_; }
  HRESULT SetAntialias(BOOL antialias) override {
    antialias_ = antialias;
    return D3D_OK;
  }
  BOOL GetAntialias() override { return antialias_; }
  HRESULT SetGLLines(BOOL gl_lines) override {
    glLines_ = gl_lines;
    return D3D_OK;
  }
  BOOL GetGLLines() override { return glLines_; }
  // Ends an open Begin, which also releases the texture and declaration references held since
  // then. A later End from the caller then returns D3DERR_INVALIDCALL.
  HRESULT OnLostDevice() override {
    if (begun_) End();
    return D3D_OK;
  }
  HRESULT OnResetDevice() override { return D3D_OK; }

 private:
  ~Line() override {
    // Restoring needs the device, so this has to come before the reference is released.
    if (begun_) End();
    device_->Release();
  }

  HRESULT DrawStrip(const std::vector<ScreenPoint>& points, D3DCOLOR color) {
    std::vector<LineVertex> triangles;
    float travelled = 0.0f;
    for (std::size_t i = 0; i + 1 < points.size(); ++i) {
      const ScreenPoint a = points[i], b = points[i + 1];
      const float length = std::hypot(b.x - a.x, b.y - a.y);
      AddSegment(a, b, length, travelled, color, triangles);
      travelled += length;
    }
    // Repeated points or an all-off pattern leave nothing to draw, and the device states are then
    // not touched at all.
    if (triangles.empty()) return D3D_OK;
    // Inside a caller's Begin the line states are already set and stay set for the next strip.
    const bool own = !begun_;
    if (own) Begin();
    const HRESULT hr = device_->DrawPrimitiveUP(D3DPT_TRIANGLELIST, static_cast<UINT>(triangles.size() / 3),
                                                triangles.data(), sizeof(LineVertex));
    if (own) End();
    return hr;
  }

  // The "on" runs of the pattern along one segment, as quads.
  void AddSegment(const ScreenPoint& a, const ScreenPoint& b, float length, float start, D3DCOLOR color,
                  std::vector<LineVertex>& out) const {
    // Coinciding points have no direction, and AddQuad divides by the length.
    if (length <= 0.0f) return;
    // An all-ones pattern needs no cutting. A scale that is zero, negative or NaN also draws
    // solid, which keeps it out of the division below.
    if (pattern_ == 0xFFFFFFFFu || !(patternScale_ > 0.0f)) {
      AddQuad(a, b, length, 0.0f, length, color, out);
      return;
    }
    float s = 0.0f;
    while (s < length) {
      // One pattern bit covers patternScale_ pixels, lowest bit first, repeating after 32 bits.
      // With scale 2, start 3 and length 4, the runs are [0,1] on bit 1, [1,3] on bit 2 and [3,4]
      // on bit 3.
      const float along = (start + s) / patternScale_;
      const auto bit = static_cast<unsigned>(static_cast<long long>(std::floor(along)) & 31);
      const float next = std::min(length, (std::floor(along) + 1.0f) * patternScale_ - start);
      if ((pattern_ >> bit) & 1u) AddQuad(a, b, length, s, next, color, out);
      // If rounding leaves next no further than s, jumping to the end keeps the loop from running
      // forever.
      s = next > s ? next : length;
    }
  }

  // The part [s0, s1] of segment a-b, across its width (with alpha fringes when antialiased).
  void AddQuad(const ScreenPoint& a, const ScreenPoint& b, float length, float s0, float s1, D3DCOLOR color,
               std::vector<LineVertex>& out) const {
    // Unit direction of the segment; the normal is that direction turned a quarter, so rail
    // offsets are in pixels.
    const float dx = (b.x - a.x) / length, dy = (b.y - a.y) / length;
    const float nx = -dy, ny = dx;
    const float p0x = a.x + dx * s0, p0y = a.y + dy * s0, p1x = a.x + dx * s1, p1y = a.y + dy * s1;
    const float p0z = a.z + (b.z - a.z) * (s0 / length), p1z = a.z + (b.z - a.z) * (s1 / length);
    struct Rail {
      float offset;
      D3DCOLOR color;
    };
    // Rails are lines parallel to the segment, ordered by offset; each neighbouring pair bounds
    // one quad.
    Rail rails[4];
    int railCount = 0;
    const float half = width_ * 0.5f;
    if (!antialias_) {
      rails[railCount++] = {-half, color};
      rails[railCount++] = {half, color};
    } else {
      // Half a pixel inside each edge stays solid and half a pixel outside fades to clear. Width 3
      // gives rails at -2, -1, 1 and 2, so three quads; width 1 has no core and gives -1, 0 and 1,
      // so two.
      const float core = std::max(half - 0.5f, 0.0f);
      // Lines thinner than a pixel keep the one-pixel geometry's centre rail but fade instead:
      // width 0.5 halves the alpha.
      const D3DCOLOR solid = WithAlpha(color, std::min(width_, 1.0f));
      const D3DCOLOR clear = WithAlpha(color, 0.0f);
      rails[railCount++] = {-(half + 0.5f), clear};
      rails[railCount++] = {-core, solid};
      if (core > 0.0f) rails[railCount++] = {core, solid};
      rails[railCount++] = {half + 0.5f, clear};
    }
    for (int r = 0; r + 1 < railCount; ++r) {
      const Rail& l = rails[r];
      const Rail& h = rails[r + 1];
      const LineVertex v00{p0x + nx * l.offset, p0y + ny * l.offset, p0z, 1, l.color};
      const LineVertex v10{p1x + nx * l.offset, p1y + ny * l.offset, p1z, 1, l.color};
      const LineVertex v01{p0x + nx * h.offset, p0y + ny * h.offset, p0z, 1, h.color};
      const LineVertex v11{p1x + nx * h.offset, p1y + ny * h.offset, p1z, 1, h.color};
      // Two triangles sharing the v00-v11 diagonal, six vertices per quad, which is what the
      // division by 3 in DrawStrip relies on.
      out.insert(out.end(), {v00, v10, v11, v00, v11, v01});
    }
  }

  void SaveStates() {
    for (std::size_t i = 0; i < std::size(kSavedStates); ++i) device_->GetRenderState(kSavedStates[i], &saved_[i]);
    for (std::size_t i = 0; i < std::size(kSavedStageStates); ++i)
      device_->GetTextureStageState(0, kSavedStageStates[i], &savedStage_[i]);
    device_->GetTextureStageState(1, D3DTSS_COLOROP, &savedStage1_);
    // GetTexture and GetVertexDeclaration hand back counted references, kept until RestoreStates
    // releases them.
    savedTexture_ = nullptr;
    device_->GetTexture(0, &savedTexture_);
    savedDeclaration_ = nullptr;
    device_->GetVertexDeclaration(&savedDeclaration_);
    savedFvf_ = 0;
    device_->GetFVF(&savedFvf_);
  }

  void SetLineStates() {
    device_->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
    device_->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
    device_->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
    device_->SetRenderState(D3DRS_BLENDOP, D3DBLENDOP_ADD);
    device_->SetRenderState(D3DRS_SEPARATEALPHABLENDENABLE, FALSE);
    device_->SetRenderState(D3DRS_ALPHATESTENABLE, FALSE);
    device_->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
    device_->SetRenderState(D3DRS_LIGHTING, FALSE);
    device_->SetRenderState(D3DRS_FOGENABLE, FALSE);
    device_->SetRenderState(D3DRS_STENCILENABLE, FALSE);
    device_->SetRenderState(D3DRS_COLORWRITEENABLE, 0xF);
    device_->SetRenderState(D3DRS_FILLMODE, D3DFILL_SOLID);
    // Gouraud shading interpolates the vertex alpha, without which the antialiased fringe would
    // not fade.
    device_->SetRenderState(D3DRS_SHADEMODE, D3DSHADE_GOURAUD);
    device_->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
    device_->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_DIFFUSE);
    device_->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_SELECTARG1);
    device_->SetTextureStageState(0, D3DTSS_ALPHAARG1, D3DTA_DIFFUSE);
    // Ends the texture cascade after stage 0, so the caller's later stages cannot alter the line
    // colour.
    device_->SetTextureStageState(1, D3DTSS_COLOROP, D3DTOP_DISABLE);
    device_->SetTexture(0, nullptr);
    device_->SetVertexDeclaration(nullptr);
    device_->SetFVF(kLineFvf);
  }

  void RestoreStates() {
    for (std::size_t i = 0; i < std::size(kSavedStates); ++i) device_->SetRenderState(kSavedStates[i], saved_[i]);
    for (std::size_t i = 0; i < std::size(kSavedStageStates); ++i)
      device_->SetTextureStageState(0, kSavedStageStates[i], savedStage_[i]);
    device_->SetTextureStageState(1, D3DTSS_COLOROP, savedStage1_);
    // The texture is bound again before our reference goes, so it cannot be destroyed in between.
    device_->SetTexture(0, savedTexture_);
    if (savedTexture_) savedTexture_->Release();
    // A saved declaration takes precedence; the FVF code is put back only when there was none.
    if (savedDeclaration_) {
      device_->SetVertexDeclaration(savedDeclaration_);
      savedDeclaration_->Release();
    } else {
      device_->SetFVF(savedFvf_);
    }
    savedTexture_ = nullptr;
    savedDeclaration_ = nullptr;
  }

  IDirect3DDevice9* device_;
  // Starts at one: the creator owns the first reference.
  std::atomic<ULONG> refs_{1};
  bool begun_ = false;
  DWORD pattern_ = 0xFFFFFFFFu;
  float patternScale_ = 1.0f;
  float width_ = 1.0f;
  BOOL antialias_ = FALSE;
  BOOL glLines_ = FALSE;
  DWORD saved_[std::size(kSavedStates)] = {};
  DWORD savedStage_[std::size(kSavedStageStates)] = {};
  DWORD savedStage1_ = D3DTOP_DISABLE;
  IDirect3DBaseTexture9* savedTexture_ = nullptr;
  IDirect3DVertexDeclaration9* savedDeclaration_ = nullptr;
  DWORD savedFvf_ = 0;
};

}  // namespace

HRESULT D3DXCreateLine(IDirect3DDevice9* device, ID3DXLine** line) {
  if (!device || !line) return D3DERR_INVALIDCALL;
  if (FAILED(g_creation_failure)) {
    *line = nullptr;
    return g_creation_failure;
  }
  *line = new Line(device);
  return D3D_OK;
}

namespace platform::test {
void SetLineCreationFailure(const HRESULT failure) { g_creation_failure = failure; }
}  // namespace platform::test
