// Glyph quads gathered into one draw give the pictures of drawing them glyph by glyph: each
// case draws its text once a glyph at a time and once batched, and the frames must be equal;
// glyphs drawn from their ink alone give the pictures of their whole cells.
#include <cstring>
#include <optional>
#include <ostream>
#include <vector>

#include "device/fonts/text_batch.h"
#include "device/fonts/text_draw_scope.h"
#include "device/fonts/user_icon.h"
#include "text_fixture.h"

namespace {

constexpr UINT kFrameWidth = 320, kFrameHeight = 120;

struct BatchCase {
  const char* name;
  std::u16string text;
  std::vector<POINT> at;  // one draw at each
  float scale_x = 1, scale_y = 1;
  int offsets = 1;         // 1: plain; else the first n of an outline's offsets
  std::size_t cells = 0;   // glyph-cache cells kept; 0 keeps them all
  std::uint32_t flags = 0;
};

void PrintTo(const BatchCase& c, std::ostream* os) { *os << c.name; }

std::uint32_t Checker(int x, int y) { return ((x / 4 + y / 4) % 2) ? 0x40C0FF : 0xFFD040; }

class TextBatchFixture : public TextTest {
 protected:
  void SetUp() override {
    StartText(kFrameWidth, kFrameHeight, back_buffer_);
    ASSERT_TRUE(D3DFont::LoadUserIcon(Picture("icons.bmp", 64, 64, Checker).c_str(), 4, 4, 16));
    font_ = MakeFont(20);
    ASSERT_NE(font_, nullptr);
  }
  void TearDown() override {
    device_fonts::test::SetTextBatchLimit(SIZE_MAX);
    device_fonts::test::SetInkDrawing(true);
    TextTest::TearDown();
  }

  // Draws the case into a cleared frame with the text blending, its draws in one scope when
  // asked; the glyph cache starts empty each time.
  std::vector<std::uint32_t> DrawCase(const BatchCase& c, bool scoped = false) {
    static const float kOutline[4][2] = {{-1, 0}, {1, 0}, {0, -1}, {0, 1}};
    D3DFont::SSharedObject& o = *font_->Shared();
    o.cells.assign(c.cells ? c.cells : o.cells.size(), device_fonts::GlyphCell{});
    BeginTextScene();
    {
      std::optional<device_fonts::TextDrawScope> scope;
      if (scoped) scope.emplace(device_);
      for (const POINT& p : c.at) {
        EXPECT_EQ(D3DFont::Draw(o, p.x, p.y, kOutline, c.offsets, c.text.data(), c.text.data() + c.text.size(),
                                c.scale_x, c.scale_y, c.flags | kDrawTransformTags, 0xE0FFFFFF, nullptr, nullptr,
                                nullptr, scope ? &*scope : nullptr),
                  S_OK);
      }
    }
    EXPECT_EQ(device_->EndScene(), D3D_OK);
    return Frame();
  }

  std::vector<std::uint32_t> Frame() {
    IDirect3DSurface9* target = nullptr;
    EXPECT_EQ(device_->GetRenderTarget(0, &target), D3D_OK);
    D3DLOCKED_RECT locked{};
    EXPECT_EQ(target->LockRect(&locked, nullptr, D3DLOCK_READONLY), D3D_OK);
    std::vector<std::uint32_t> pixels(static_cast<std::size_t>(kFrameWidth) * kFrameHeight);
    for (UINT y = 0; y < kFrameHeight; ++y)
      std::memcpy(&pixels[y * kFrameWidth], static_cast<BYTE*>(locked.pBits) + y * locked.Pitch, kFrameWidth * 4);
    target->UnlockRect();
    target->Release();
    return pixels;
  }

  D3DFont* font_ = nullptr;
  D3DFORMAT back_buffer_ = D3DFMT_X8R8G8B8;
};

class TextBatchTest : public TextBatchFixture, public ::testing::WithParamInterface<BatchCase> {};

TEST_P(TextBatchTest, DrawsTheFrameOfGlyphByGlyphDrawing) {
  const BatchCase& c = GetParam();
  device_fonts::test::SetTextBatchLimit(1);
  const std::vector<std::uint32_t> single = DrawCase(c);
  device_fonts::test::SetTextBatchLimit(SIZE_MAX);
  const std::vector<std::uint32_t> batched = DrawCase(c);
  int inked = 0, differing = 0;
  for (std::size_t i = 0; i < single.size(); ++i) {
    inked += (single[i] & 0xFFFFFF) != 0x202040;
    differing += single[i] != batched[i];
  }
  EXPECT_GT(inked, 100) << "the case draws too little to tell";
  EXPECT_EQ(differing, 0);
}

// Where clear texels leave the target as it is, glyphs are drawn from their ink alone: the
// frame is the one of drawing their whole cells.
TEST_P(TextBatchTest, DrawsTheFrameOfWholeCells) {
  const BatchCase& c = GetParam();
  device_fonts::test::SetInkDrawing(false);
  const std::vector<std::uint32_t> whole = DrawCase(c);
  device_fonts::test::SetInkDrawing(true);
  EXPECT_EQ(DrawCase(c), whole);
}

// Draws in one scope share their batch: their quads go to the device together, and give the
// frame of the same draws made one by one.
TEST_P(TextBatchTest, DrawsInOneScopeGiveTheFrameOfDrawsAlone) {
  const BatchCase& c = GetParam();
  const std::vector<std::uint32_t> alone = DrawCase(c);
  EXPECT_EQ(DrawCase(c, true), alone);
}

// The settings text draws with (white constant for A8 coverage, linear filtering when scaled
// or transformed) are the caller's again after the text, and before an icon is drawn (icons
// set their own filtering).
TEST_F(TextBatchFixture, TheCallersSettingsAreBackAfterTheText) {
  const auto stage = [&](D3DTEXTURESTAGESTATETYPE type) {
    DWORD value = 0;
    device_->GetTextureStageState(0, type, &value);
    return value;
  };
  const auto sampler = [&](D3DSAMPLERSTATETYPE type) {
    DWORD value = 0;
    device_->GetSamplerState(0, type, &value);
    return value;
  };
  device_->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_DIFFUSE);
  device_->SetTextureStageState(0, D3DTSS_CONSTANT, 0xFF102030);
  device_->SetSamplerState(0, D3DSAMP_MINFILTER, D3DTEXF_POINT);
  device_->SetSamplerState(0, D3DSAMP_MAGFILTER, D3DTEXF_ANISOTROPIC);
  DrawCase({"", u"ab<15:10,5>c\u65E5d<>e\u672C", {{4, 30}}, 1.5f, 1.0f});
  EXPECT_EQ(stage(D3DTSS_COLORARG1), DWORD(D3DTA_DIFFUSE));
  EXPECT_EQ(stage(D3DTSS_CONSTANT), 0xFF102030u);
  EXPECT_EQ(sampler(D3DSAMP_MINFILTER), DWORD(D3DTEXF_POINT));
  EXPECT_EQ(sampler(D3DSAMP_MAGFILTER), DWORD(D3DTEXF_ANISOTROPIC));
  // The icon shows its own texels (blue and yellow squares), not the white of glyph coverage.
  device_->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_TEXTURE);
  int blue = 0;
  for (const std::uint32_t px : DrawCase({"", u"a\u65E5{1}", {{4, 30}}}))
    blue += (px & 0xFF) > ((px >> 16) & 0xFF) + 0x60;
  EXPECT_GT(blue, 20);
  EXPECT_EQ(stage(D3DTSS_COLORARG1), DWORD(D3DTA_TEXTURE));
  EXPECT_EQ(stage(D3DTSS_CONSTANT), 0xFF102030u);
  // Draws in a scope keep the text's settings between them and put the caller's back at its end.
  device_->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_DIFFUSE);
  device_->SetSamplerState(0, D3DSAMP_MINFILTER, D3DTEXF_POINT);
  device_->SetSamplerState(0, D3DSAMP_MAGFILTER, D3DTEXF_ANISOTROPIC);
  DrawCase({"", u"ab<15:10,5>c\u65E5d<>e\u672C", {{4, 30}, {4, 60}}, 1.5f, 1.0f}, true);
  EXPECT_EQ(stage(D3DTSS_COLORARG1), DWORD(D3DTA_DIFFUSE));
  EXPECT_EQ(stage(D3DTSS_CONSTANT), 0xFF102030u);
  EXPECT_EQ(sampler(D3DSAMP_MINFILTER), DWORD(D3DTEXF_POINT));
  EXPECT_EQ(sampler(D3DSAMP_MAGFILTER), DWORD(D3DTEXF_ANISOTROPIC));
}

// An icon sets its own filtering, linear where it is drawn at another size than the sheet's:
// the glyphs after it, in its draw and in the next draw of the scope, are drawn between pixels
// under that filtering and so as whole cells, as the frame of whole cells shows.
TEST_F(TextBatchFixture, GlyphsAfterAnIconInAScopeSeeTheFilteringItLeft) {
  static const float kBetweenPixels[1][2] = {{0.5f, 0.5f}};
  const std::u16string first = u"\u65E5W{1}\u672Cx\u8A9E", second = u"\u6587M\u5B57";
  const auto draw = [&](bool ink) {
    device_fonts::test::SetInkDrawing(ink);
    D3DFont::SSharedObject& o = *font_->Shared();
    BeginTextScene();
    device_->SetSamplerState(0, D3DSAMP_MINFILTER, D3DTEXF_POINT);
    device_->SetSamplerState(0, D3DSAMP_MAGFILTER, D3DTEXF_POINT);
    {
      device_fonts::TextDrawScope scope(device_);
      EXPECT_EQ(D3DFont::Draw(o, 6, 20, kBetweenPixels, 1, first.data(), first.data() + first.size(), 1, 1, 0,
                              0xE0FFFFFF, nullptr, nullptr, nullptr, &scope),
                S_OK);
      EXPECT_EQ(D3DFont::Draw(o, 6, 60, kBetweenPixels, 1, second.data(), second.data() + second.size(), 1, 1, 0,
                              0xE0FFFFFF, nullptr, nullptr, nullptr, &scope),
                S_OK);
    }
    EXPECT_EQ(device_->EndScene(), D3D_OK);
    return Frame();
  };
  draw(true);  // the glyph cache filled
  const std::vector<std::uint32_t> whole = draw(false);
  EXPECT_EQ(draw(true), whole);
}

// A measure between two draws of a scope fills the one glyph-cache cell with another glyph,
// taking it from the glyph a quad of the first draw, still pending in the scope, shows: the
// frame is the one of the draws made alone, with the cache's staging copy and without it (the
// glyph texture written directly).
TEST_F(TextBatchFixture, AGlyphMeasuredBetweenDrawsOfAScopeLeavesThePendingQuadsTheirGlyph) {
  static const float kPlain[1][2] = {{0, 0}};
  const std::u16string first = u"\u65E5", measured = u"\u672C", second = u"\u8A9E";
  // A proportional font measures its glyphs through the cache.
  D3DFont* const font = MakeFont(20, kFontProportional);
  ASSERT_NE(font, nullptr);
  const auto draw = [&](bool scoped) {
    D3DFont::SSharedObject& o = *font->Shared();
    o.cells.assign(1, device_fonts::GlyphCell{});
    BeginTextScene();
    {
      std::optional<device_fonts::TextDrawScope> scope;
      if (scoped) scope.emplace(device_);
      device_fonts::TextDrawScope* const in = scope ? &*scope : nullptr;
      EXPECT_EQ(D3DFont::Draw(o, 6, 20, kPlain, 1, first.data(), first.data() + first.size(), 1, 1, 0, 0xE0FFFFFF,
                              nullptr, nullptr, nullptr, in),
                S_OK);
      EXPECT_GT(D3DFont::Advance(o, measured.data(), measured.data() + measured.size(), 0, nullptr), 0.0f);
      EXPECT_EQ(D3DFont::Draw(o, 6, 60, kPlain, 1, second.data(), second.data() + second.size(), 1, 1, 0, 0xE0FFFFFF,
                              nullptr, nullptr, nullptr, in),
                S_OK);
    }
    EXPECT_EQ(device_->EndScene(), D3D_OK);
    return Frame();
  };
  for (const bool staging : {true, false}) {
    if (!staging) {
      // The cache as made where the device gives no system-memory copy: one dynamic texture.
      D3DFont::SSharedObject& o = *font->Shared();
      D3DSURFACE_DESC desc{};
      ASSERT_EQ(o.glyph_texture->GetLevelDesc(0, &desc), D3D_OK);
      IDirect3DTexture9* dynamic = nullptr;
      ASSERT_EQ(device_->CreateTexture(desc.Width, desc.Height, 1, D3DUSAGE_DYNAMIC, desc.Format, D3DPOOL_DEFAULT,
                                       &dynamic, nullptr),
                D3D_OK);
      o.glyph_texture->Release();
      o.glyph_texture = dynamic;
      o.glyph_staging->Release();
      o.glyph_staging = nullptr;
    }
    const std::vector<std::uint32_t> alone = draw(false);
    int inked = 0;
    for (UINT y = 10; y < 40; ++y)
      for (UINT x = 0; x < 40; ++x) inked += (alone[y * kFrameWidth + x] & 0xFFFFFF) != 0x202040;
    EXPECT_GT(inked, 20) << "the first glyph is drawn";
    EXPECT_EQ(draw(true), alone) << (staging ? "with" : "without") << " a staging copy";
  }
}

// More quads than 16-bit indices reach in one draw: 4,400 glyphs at four offsets, shrunk so
// that the lines stay in the frame.
std::u16string ManyLines() {
  std::u16string text;
  for (int line = 0; line < 110; ++line) text += std::u16string(40, line % 2 ? u'i' : u'l') + u"\n";
  return text;
}

// Latin comes from the ASCII sheet and the rest from the glyph cache: the texture changes
// word by word.
const std::u16string kMixed = u"Party [ffd040]\u52C7\u8005[] reached \u5730\u4E0B\u8FF7\u5BAE B3";

INSTANTIATE_TEST_SUITE_P(
    Cases, TextBatchTest,
    ::testing::Values(
        BatchCase{"ColourSpansAcrossBothTextures", kMixed, {{4, 8}, {4, 40}}},
        BatchCase{"TransformSpansBetweenGlyphs", u"ab<15:10,5>cd\u65E5<>ef\u672C<-20>\u8A9Egh", {{10, 30}}},
        BatchCase{"GlyphCacheRefilledMidLine",
                  u"\u65E5\u672C\u8A9E\u306E\u6587 A \u5B57\u5217\u65E5\u672C x \u6587\u5B57", {{4, 20}}, 1, 1, 1, 2},
        BatchCase{"IconSpansBetweenGlyphs", u"A{1}B{2}\u65E5{3}\u672C{}C", {{6, 30}}},
        // The glyph before the icon is moved onto it: drawn in the wrong order, its ink would
        // lie under the opaque icon.
        BatchCase{"IconOverTheGlyphBefore", u"<0:60,0>W\u65E5{1}x{2}", {{6, 30}}},
        BatchCase{"IconsAtEveryOffset", u"W{1}\u65E5{2}x", {{6, 30}}, 1, 1, 4, 0, kDrawIconsAtEveryOffset},
        BatchCase{"ClippedAtEveryEdge", kMixed, {{-9, -7}, {200, 100}, {-30, 60}}},
        BatchCase{"ScaledUpAndDown", kMixed, {{4, 10}}, 1.5f, 0.75f},
        BatchCase{"MoreQuadsThanOneDrawTakes", ManyLines(), {{4, 4}}, 0.5f, 0.05f, 4},
        // Word by word from both textures, the outline of each glyph reaching into its
        // neighbours: pending quads of the other texture are drawn first where they overlap.
        BatchCase{"BothTexturesInTurnOutlined", u"[ff4040]A[40ff40]\u65E5[4040ff]W[]\u672CC[ff4040]\u8A9EW\u6587E",
                  {{6, 30}, {6, 70}}, 1, 1, 4},
        // Glyphs moved onto the one before, of the other texture, and glyphs of the first
        // texture after them: quads of later glyphs gather ahead of earlier ones. The second
        // line finds its glyphs in the cache (a glyph rendered submits what is pending).
        BatchCase{"GlyphsMovedOntoTheOtherTexture",
                  u"<0:0,0>[ff2020]W<0:-70,0>[20ff20]\u65E5<0:0,0>[2020ff]Wx<0:-90,10>[ffff20]\u672C<0:0,0>M",
                  {{40, 30}, {40, 70}}},
        BatchCase{"OutlinedWithLineBreaks", u"[ff8080]one\n\u4E8C\u884C\u76EE two\nthree", {{8, 4}}, 1, 1, 4}),
    [](const ::testing::TestParamInfo<BatchCase>& info) { return std::string(info.param.name); });

// Settings under which clear texels may or may not change the target.
struct InkCase {
  const char* name;
  bool keeps;  // clear texels leave the target as it is
  void (*set)(IDirect3DDevice9Ex* device);
  float offset = 0;  // the text is drawn moved by this much right and down
  void (*after)(IDirect3DDevice9Ex* device) = nullptr;  // draws after the text
};

// A depth buffer cleared to the far plane, tested and written as the case says.
void UseDepth(IDirect3DDevice9Ex* d, bool write) {
  IDirect3DSurface9* depth = nullptr;
  ASSERT_EQ(d->CreateDepthStencilSurface(kFrameWidth, kFrameHeight, D3DFMT_D24S8, D3DMULTISAMPLE_NONE, 0, TRUE, &depth,
                                         nullptr),
            D3D_OK);
  d->SetDepthStencilSurface(depth);
  depth->Release();
  d->Clear(0, nullptr, D3DCLEAR_ZBUFFER, 0, 1.0f, 0);
  d->SetRenderState(D3DRS_ZENABLE, D3DZB_TRUE);
  d->SetRenderState(D3DRS_ZWRITEENABLE, write);
}

// An opaque plane over the frame halfway into the depth: hidden where the text wrote depth.
void PlaneBehindTheText(IDirect3DDevice9Ex* d) {
  struct Vertex {
    float x, y, z, rhw;
    D3DCOLOR colour;
  };
  constexpr float r = kFrameWidth - 0.5f, b = kFrameHeight - 0.5f;
  const Vertex v[4] = {{-0.5f, -0.5f, 0.5f, 1, 0xFF30C030}, {r, -0.5f, 0.5f, 1, 0xFF30C030},
                       {-0.5f, b, 0.5f, 1, 0xFF30C030}, {r, b, 0.5f, 1, 0xFF30C030}};
  d->SetTexture(0, nullptr);
  d->SetRenderState(D3DRS_ALPHABLENDENABLE, FALSE);
  d->SetFVF(D3DFVF_XYZRHW | D3DFVF_DIFFUSE);
  d->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, v, sizeof(Vertex));
  d->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
}

void PrintTo(const InkCase& c, std::ostream* os) { *os << c.name; }

// On a target with alpha, whose every channel shows what a clear texel would change.
class InkDrawingTest : public TextBatchFixture, public ::testing::WithParamInterface<InkCase> {
 protected:
  InkDrawingTest() { back_buffer_ = D3DFMT_A8R8G8B8; }

  std::vector<std::uint32_t> Draw(bool ink) {
    device_fonts::test::SetInkDrawing(ink);
    D3DFont::SSharedObject& o = *font_->Shared();
    BeginTextScene();
    GetParam().set(device_);
    EXPECT_EQ(device_fonts::ClearTexelsKeepTarget(device_), GetParam().keeps && ink);
    const float offset[1][2] = {{GetParam().offset, GetParam().offset}};
    for (const int y : {-6, 30, 100}) {
      EXPECT_EQ(D3DFont::Draw(o, -5, y, offset, 1, kMixed.data(), kMixed.data() + kMixed.size(), 1, 1, 0, 0xC0FFFFFF,
                              nullptr, nullptr, nullptr),
                S_OK);
    }
    if (GetParam().after) GetParam().after(device_);
    EXPECT_EQ(device_->EndScene(), D3D_OK);
    return Frame();
  }
};

TEST_P(InkDrawingTest, GlyphsDrawnFromTheirInkWhereClearTexelsKeepTheTarget) {
  Draw(true);  // the glyph cache filled (a texture transform reads neighbouring cells)
  const std::vector<std::uint32_t> whole = Draw(false);
  EXPECT_EQ(Draw(true), whole);
  // The ink of the glyphs is smaller than their cells: there is something to leave out.
  const D3DFont::SSharedObject& o = *font_->Shared();
  long cells = 0, ink = 0;
  for (const device_fonts::GlyphCell& cell : o.cells) {
    if (cell.age == 0) continue;
    cells += (cell.rect.right - cell.rect.left) * (cell.rect.bottom - cell.rect.top);
    ink += (cell.ink.right - cell.ink.left) * (cell.ink.bottom - cell.ink.top);
  }
  EXPECT_LT(ink, cells * 3 / 4);
}

INSTANTIATE_TEST_SUITE_P(
    Settings, InkDrawingTest,
    ::testing::Values(
        InkCase{"SourceOver", true, [](IDirect3DDevice9Ex*) {}},
        InkCase{"SourceOverWithAlphaAlike", true,
                [](IDirect3DDevice9Ex* d) {
                  d->SetRenderState(D3DRS_SEPARATEALPHABLENDENABLE, TRUE);
                  d->SetRenderState(D3DRS_SRCBLENDALPHA, D3DBLEND_SRCALPHA);
                  d->SetRenderState(D3DRS_DESTBLENDALPHA, D3DBLEND_INVSRCALPHA);
                }},
        InkCase{"AlphaModulatedByTheDiffuse", true,
                [](IDirect3DDevice9Ex* d) { d->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_MODULATE); }},
        // Filtered between texels, the ink reaches a texel past its bounds; on whole pixels
        // every pixel takes one texel.
        InkCase{"LinearFilterOnWholePixels", true,
                [](IDirect3DDevice9Ex* d) {
                  d->SetSamplerState(0, D3DSAMP_MINFILTER, D3DTEXF_LINEAR);
                  d->SetSamplerState(0, D3DSAMP_MAGFILTER, D3DTEXF_LINEAR);
                },
                -2},
        InkCase{"LinearFilterBetweenPixels", true,
                [](IDirect3DDevice9Ex* d) {
                  d->SetSamplerState(0, D3DSAMP_MINFILTER, D3DTEXF_LINEAR);
                  d->SetSamplerState(0, D3DSAMP_MAGFILTER, D3DTEXF_LINEAR);
                },
                0.5f},
        InkCase{"PointFilterBetweenPixels", true, [](IDirect3DDevice9Ex*) {}, 0.3f},
        InkCase{"CoordinatesMovedByATextureTransform", true,
                [](IDirect3DDevice9Ex* d) {
                  D3DMATRIX m{};
                  m._11 = m._22 = m._33 = m._44 = 1;
                  m._31 = 0.01f;
                  m._32 = 0.02f;
                  d->SetTransform(D3DTS_TEXTURE0, &m);
                  d->SetTextureStageState(0, D3DTSS_TEXTURETRANSFORMFLAGS, D3DTTFF_COUNT2);
                }},
        InkCase{"DepthTestedNotWritten", true, [](IDirect3DDevice9Ex* d) { UseDepth(d, false); }, 0,
                PlaneBehindTheText},
        // Clear texels write depth as ink does: the plane behind shows the cells.
        InkCase{"DepthWritten", false, [](IDirect3DDevice9Ex* d) { UseDepth(d, true); }, 0, PlaneBehindTheText},
        InkCase{"StencilWritten", false,
                [](IDirect3DDevice9Ex* d) {
                  UseDepth(d, false);
                  d->Clear(0, nullptr, D3DCLEAR_STENCIL, 0, 1.0f, 0);
                  d->SetRenderState(D3DRS_STENCILENABLE, TRUE);
                  d->SetRenderState(D3DRS_STENCILFUNC, D3DCMP_EQUAL);
                  d->SetRenderState(D3DRS_STENCILREF, 0);
                  d->SetRenderState(D3DRS_STENCILPASS, D3DSTENCILOP_INCR);
                },
                0, PlaneBehindTheText},
        InkCase{"Additive", false, [](IDirect3DDevice9Ex* d) { d->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_ONE); }},
        InkCase{"AlphaFromTheDiffuseAlone", false,
                [](IDirect3DDevice9Ex* d) {
                  d->SetTextureStageState(0, D3DTSS_ALPHAARG2, D3DTA_DIFFUSE);
                  d->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_SELECTARG2);
                }},
        InkCase{"FirstStageOff", false, [](IDirect3DDevice9Ex* d) { d->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_DISABLE); }},
        InkCase{"SecondStageOn", false,
                [](IDirect3DDevice9Ex* d) {
                  d->SetTextureStageState(1, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
                  d->SetTextureStageState(1, D3DTSS_COLORARG1, D3DTA_TFACTOR);
                  d->SetTextureStageState(1, D3DTSS_ALPHAOP, D3DTOP_SELECTARG1);
                  d->SetTextureStageState(1, D3DTSS_ALPHAARG1, D3DTA_TFACTOR);
                  d->SetRenderState(D3DRS_TEXTUREFACTOR, 0x60FF0000);
                }},
        InkCase{"AlphaOfAnotherSeparateBlend", false,
                [](IDirect3DDevice9Ex* d) {
                  d->SetRenderState(D3DRS_SEPARATEALPHABLENDENABLE, TRUE);
                  d->SetRenderState(D3DRS_SRCBLENDALPHA, D3DBLEND_ONE);
                  d->SetRenderState(D3DRS_DESTBLENDALPHA, D3DBLEND_ONE);
                }}),
    [](const ::testing::TestParamInfo<InkCase>& info) { return std::string(info.param.name); });

}  // namespace
