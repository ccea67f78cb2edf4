// Netpbm pictures (P2, P3, P5, P6): real files decode as ImageMagick decodes them, and damaged
// headers, samples and cut files are D3DXERR_INVALIDDATA.
//
// tests/data/picture/{rgb,grey}*.p?m were written from one 7x5 picture of random colours:
//   convert -size 7x5 xc: -seed 3 +noise Random -depth 16 src.png
//   convert src.png -depth 8 rgb8_binary.ppm;  ... -depth 8 -compress none rgb8_text.ppm
//   convert src.png -depth 16 rgb16_binary.ppm
//   convert src.png -colorspace gray -depth 8 grey8_binary.pgm  (and -compress none grey8_text.pgm)
//   convert src.png -colorspace gray -depth 16 grey16_binary.pgm
//   pamdepth 4095 rgb16_binary.ppm | pnmtoplainpnm > rgb4095_text.ppm
//   pamdepth 15 grey8_binary.pgm | pnmtoplainpnm > grey15_text.pgm
//   pamdepth 1000 grey16_binary.pgm > grey1000_binary.pgm
// and each twin by ImageMagick's own decode: convert NAME -depth 8 NAME_twin.png.
#include <cctype>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/d3d9/access.h"
#include "platform/d3d9/format.h"
#include "platform/d3dx/d3dx9.h"
#include "support/d3d9_device.h"

namespace {

using Bytes = std::vector<BYTE>;

constexpr UINT kPnmSide = 8;  // surfaces large enough for the 7x5 pictures

Bytes Picture(const std::string& name) {
  std::ifstream in(std::filesystem::path(ZERIN_TEST_DATA) / "picture" / name, std::ios::binary);
  return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

Bytes Text(const std::string& text) { return Bytes(text.begin(), text.end()); }

class PnmFiles : public D3DDeviceTest {
 protected:
  HRESULT Load(const Bytes& file, IDirect3DSurface9* surface) {
    return D3DXLoadSurfaceFromFileInMemory(surface, nullptr, nullptr, file.data(), static_cast<UINT>(file.size()),
                                           nullptr, D3DX_FILTER_NONE, 0, nullptr);
  }
  HRESULT Info(const Bytes& file, D3DXIMAGE_INFO& info) {
    return D3DXGetImageInfoFromFileInMemory(file.data(), static_cast<UINT>(file.size()), &info);
  }
  IDirect3DSurface9* Surface() {
    IDirect3DSurface9* s = nullptr;
    EXPECT_EQ(device_->CreateOffscreenPlainSurface(kPnmSide, kPnmSide, D3DFMT_A8R8G8B8, D3DPOOL_SYSTEMMEM, &s, nullptr),
              D3D_OK);
    return s;
  }
  void ExpectInvalid(const Bytes& file, const std::string& what) {
    D3DXIMAGE_INFO info{};
    EXPECT_EQ(Info(file, info), D3DXERR_INVALIDDATA) << what;
    IDirect3DSurface9* surface = Surface();
    EXPECT_EQ(Load(file, surface), D3DXERR_INVALIDDATA) << what;
    surface->Release();
  }
};

DWORD PnmArgbAt(IDirect3DSurface9* surface, UINT x, UINT y) {
  const platform::d3d9::SurfaceView v = platform::d3d9::ViewOf(surface);
  return platform::d3d9::ReadArgb(v.format, v.Row(y) + x * platform::d3d9::BytesPerPixel(v.format));
}

struct RealFile {
  const char* name;
  D3DFORMAT format;
  bool text;
};

class RealPnmFiles : public PnmFiles, public testing::WithParamInterface<RealFile> {};

}  // namespace

TEST_P(RealPnmFiles, DecodeAsImageMagickDoesAndCutCopiesAreInvalid) {
  const std::string name = GetParam().name;
  const Bytes file = Picture(name);
  ASSERT_FALSE(file.empty()) << name;
  D3DXIMAGE_INFO info{};
  ASSERT_EQ(Info(file, info), D3D_OK);
  EXPECT_EQ(info.Width, 7u);
  EXPECT_EQ(info.Height, 5u);
  EXPECT_EQ(info.Format, GetParam().format);
  EXPECT_EQ(info.ImageFileFormat, D3DXIFF_PPM);

  IDirect3DSurface9* surface = Surface();
  IDirect3DSurface9* twin = Surface();
  ASSERT_EQ(Load(file, surface), D3D_OK);
  ASSERT_EQ(Load(Picture(name.substr(0, name.rfind('.')) + "_twin.png"), twin), D3D_OK);
  for (UINT y = 0; y < 5; ++y)
    for (UINT x = 0; x < 7; ++x) EXPECT_EQ(PnmArgbAt(surface, x, y), PnmArgbAt(twin, x, y)) << x << "," << y;
  twin->Release();
  surface->Release();

  // A text file cut inside its last number still holds a (smaller) number there, so text files
  // are cut only up to the white space before their last sample.
  std::size_t longest_cut = file.size() - 1;
  if (GetParam().text) {
    while (longest_cut > 0 && std::isspace(file[longest_cut])) --longest_cut;
    while (longest_cut > 0 && !std::isspace(file[longest_cut - 1])) --longest_cut;
  }
  for (std::size_t length = 1; length < longest_cut; ++length)
    ExpectInvalid(Bytes(file.begin(), file.begin() + static_cast<std::ptrdiff_t>(length)), std::to_string(length));
}

INSTANTIATE_TEST_SUITE_P(Files, RealPnmFiles,
                         testing::Values(RealFile{"rgb8_binary.ppm", D3DFMT_X8R8G8B8, false},
                                         RealFile{"rgb8_text.ppm", D3DFMT_X8R8G8B8, true},
                                         RealFile{"rgb16_binary.ppm", D3DFMT_X8R8G8B8, false},
                                         RealFile{"rgb4095_text.ppm", D3DFMT_X8R8G8B8, true},
                                         RealFile{"grey8_binary.pgm", D3DFMT_L8, false},
                                         RealFile{"grey8_text.pgm", D3DFMT_L8, true},
                                         RealFile{"grey16_binary.pgm", D3DFMT_L8, false},
                                         RealFile{"grey15_text.pgm", D3DFMT_L8, true},
                                         RealFile{"grey1000_binary.pgm", D3DFMT_L8, false}),
                         [](const testing::TestParamInfo<RealFile>& p) {
                           std::string n = p.param.name;
                           n[n.find('.')] = '_';
                           return n;
                         });

TEST_F(PnmFiles, CommentsMayStandBetweenHeaderNumbers) {
  const Bytes file = Text("P2\n# made by hand\n2 # width\n1\n#maxval next\n255\n0 255\n");
  IDirect3DSurface9* surface = Surface();
  ASSERT_EQ(Load(file, surface), D3D_OK);
  EXPECT_EQ(PnmArgbAt(surface, 0, 0), 0xFF000000u);
  EXPECT_EQ(PnmArgbAt(surface, 1, 0), 0xFFFFFFFFu);
  surface->Release();
}

TEST_F(PnmFiles, DamagedHeadersAndSamplesAreInvalid) {
  // 24 bytes: a 16-bit grey picture whose header announces more samples than the file holds.
  Bytes short_16bit = Text("P5\n4 2\n2255\n");
  short_16bit.resize(24, 0x01);
  const struct {
    const char* what;
    Bytes file;
  } cases[] = {
      {"16-bit samples past the end", short_16bit},
      {"header number of 30 digits", Text("P5\n123456789012345678901234567890 1\n255\n\x01")},
      {"maxval of 30 digits", Text("P2\n1 1\n999999999999999999999999999999\n1\n")},
      {"sample of 30 digits", Text("P2\n1 1\n255\n999999999999999999999999999999\n")},
      {"sample above maxval (text)", Text("P2\n2 1\n15\n3 16\n")},
      {"sample above maxval (binary)", Text("P5\n1 1\n100\n\xC8")},
      {"16-bit sample above maxval", Text("P5\n1 1\n1000\n\x03\xE9")},
      {"maxval 0", Text("P2\n1 1\n0\n0\n")},
      {"maxval 65536", Text("P2\n1 1\n65536\n0\n")},
      {"width 0", Text("P5\n0 1\n255\n")},
      {"width past the largest side", Text("P5\n8193 1\n255\n")},
      {"no white space after maxval", Text("P5\n1 1\n255")},
      {"letters for a number", Text("P2\nx 1\n255\n0\n")},
      {"negative sample", Text("P2\n1 1\n255\n-1\n")},
      {"magic alone", Text("P6")},
  };
  for (const auto& c : cases) ExpectInvalid(c.file, c.what);
}
