// Textures and their name map: shared loads ignoring case, fresh loads, the format filter,
// the format fallback chain, the size divisor, the SYSTEMMEM retry, pictures that cannot be
// made into textures, pending images and restoring across a device reset.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "support/test_names.h"
#include "texture_fixture.h"

namespace {

using tovrane::D3D_CreateTexture;
using tovrane::D3D_FindTexture;
using tovrane::D3D_LoadTexture;
using tovrane::D3DTexture;

// Loads and creates small textures and checks the returned objects, their texels, the name map and
// the log. Upper changes ASCII letters only; it builds a second spelling of a path to show that
// the map ignores case. Tests that switch on the size divisor, the image cache, refused formats or
// exhausted video memory do so after the device is open and leave the undoing to the fixture.
// References are given back inside the test, except where the shutdown itself has destroyed the
// texture.
std::u16string Upper(std::u16string text) {
  for (char16_t& c : text)
    if (c >= u'a' && c <= u'z') c = static_cast<char16_t>(c - 32);
  return text;
}

TEST_F(TextureTest, LoadsByNameAreSharedIgnoringCase) {
  const std::u16string path = Picture("tile.bmp", 16, 8);
  D3DTexture *a = nullptr, *b = nullptr;
  // The first load asks for MANAGED, a pool that Direct3D 9Ex devices do not support, and the
  // texture is expected to record DEFAULT instead.
  ASSERT_EQ(D3D_LoadTexture(path.c_str(), &a, 0, 0, D3DFMT_UNKNOWN, D3DPOOL_MANAGED), S_OK);
  ASSERT_EQ(D3D_LoadTexture(Upper(path).c_str(), &b, 0, 0, D3DFMT_UNKNOWN, D3DPOOL_DEFAULT), S_OK);
  EXPECT_EQ(a, b);
  EXPECT_EQ(a->reference_count, 2);
  EXPECT_EQ(a->pool, D3DPOOL_DEFAULT);  // never MANAGED
  EXPECT_EQ(a->key, Upper(path));
  EXPECT_EQ(std::u16string(a->display_name), u"tile.bmp");
  EXPECT_EQ(a->surface_width, 16u);
  EXPECT_EQ(a->used_width, 16u);
  EXPECT_EQ(tovrane::D3D_FindTextureByFileName(u"TILE.BMP"), a);
  // Release returns the count that is left. It goes from 2 to 1 to 0, and at 0 the texture is
  // gone, so neither pointer may be read afterwards.
  EXPECT_EQ(a->Release(), 1);
  EXPECT_EQ(b->Release(), 0);
  EXPECT_EQ(D3D_FindTexture(path.c_str(), 0, D3DFMT_UNKNOWN), nullptr);  // left the map
}

// D3DLoadFresh skips the search for a shared texture but still enters the new one in the map,
// which therefore has to hold two entries under one key.
TEST_F(TextureTest, AFreshLoadMakesASecondTextureUnderTheSameKey) {
  const std::u16string path = Picture("a.bmp", 4, 4);
  D3DTexture *a = nullptr, *b = nullptr, *c = nullptr;
  ASSERT_EQ(D3D_LoadTexture(path.c_str(), &a, 0, 0, D3DFMT_UNKNOWN, D3DPOOL_DEFAULT), S_OK);
  ASSERT_EQ(D3D_LoadTexture(path.c_str(), &b, tovrane::D3DLoadFresh, 0, D3DFMT_UNKNOWN, D3DPOOL_DEFAULT), S_OK);
  EXPECT_NE(a, b);
  EXPECT_EQ(a->key, b->key);
  ASSERT_EQ(D3D_LoadTexture(path.c_str(), &c, 0, 0, D3DFMT_UNKNOWN, D3DPOOL_DEFAULT), S_OK);
  // Which of the two a plain load finds is left open; callers must not count on the older or the
  // newer one.
  EXPECT_TRUE(c == a || c == b);
  // Still 2 after three loads, because the last one took a reference to an existing texture.
  EXPECT_EQ(tovrane::TextureNameMapSize(), 2u);
  c->Release();
  a->Release();
  b->Release();
  EXPECT_EQ(tovrane::TextureNameMapSize(), 0u);
}

TEST_F(TextureTest, TheFormatFilterAndEmptyTexturesKeepLoadsApart) {
  const std::u16string path = Picture("f.bmp", 4, 4);
  D3DTexture* argb = nullptr;
  ASSERT_EQ(D3D_LoadTexture(path.c_str(), &argb, 0, 0, D3DFMT_A8R8G8B8, D3DPOOL_DEFAULT), S_OK);
  // The requested format takes part in the search: the texture was loaded as A8R8G8B8, so X8R8G8B8
  // misses it, while UNKNOWN matches it.
  EXPECT_EQ(D3D_FindTexture(path.c_str(), 0, D3DFMT_X8R8G8B8), nullptr);
  EXPECT_EQ(D3D_FindTexture(path.c_str(), 0, D3DFMT_UNKNOWN), argb);

  const std::u16string name = u"work\\target";
  D3DTexture* empty = nullptr;
  ASSERT_EQ(D3D_CreateTexture(&empty, 8, 8, D3DUSAGE_RENDERTARGET, D3DFMT_UNKNOWN, D3DPOOL_DEFAULT), S_OK);
  EXPECT_EQ(empty->flags, tovrane::D3DTextureMadeEmpty);
  EXPECT_EQ(empty->format, D3DFMT_X8R8G8B8);  // the back buffer's
  // D3D_CreateTexture takes no name, so a created texture can be found by name only after SetKey.
  empty->SetKey(name.c_str());
  // With 1 as the second argument the texture made empty is passed over; with 0 the same name
  // finds it.
  EXPECT_EQ(D3D_FindTexture(name.c_str(), 1, D3DFMT_UNKNOWN), nullptr);
  EXPECT_EQ(D3D_FindTexture(name.c_str(), 0, D3DFMT_UNKNOWN), empty);
  argb->Release();
  empty->Release();
}

TEST_F(TextureTest, APictureThatIsNoImageStaysAnEmptySharedTexture) {
  const auto file = dir_.path() / "broken.png";
  test_support::WriteBytes(file, {'n', 'o', 't', ' ', 'a', 'n', ' ', 'i', 'm', 'a', 'g', 'e'});
  const std::u16string path = test_support::U16Path(file);
  D3DTexture* t = nullptr;
  // The load reports success although nothing could be decoded: the object exists and is shared,
  // but holds no Direct3D texture. A caller has to look at the texture member as well as the
  // result.
  ASSERT_EQ(D3D_LoadTexture(path.c_str(), &t, 0, 0, D3DFMT_UNKNOWN, D3DPOOL_DEFAULT), S_OK);
  EXPECT_EQ(t->texture, nullptr);
  EXPECT_EQ(t->display_name, nullptr);
  EXPECT_TRUE(Logged(u"broken.png\""));
  ASSERT_EQ(tovrane::D3DApplication::Reset(nullptr), D3D_OK);  // nothing to restore, nothing stopped
  EXPECT_EQ(t->texture, nullptr);
  // With the file gone, a load that went to the disk would fail, as the next test shows for a
  // missing file.
  std::filesystem::remove(file);
  D3DTexture* again = nullptr;
  ASSERT_EQ(D3D_LoadTexture(path.c_str(), &again, 0, 0, D3DFMT_UNKNOWN, D3DPOOL_DEFAULT), S_OK);
  EXPECT_EQ(again, t);  // no file read
  again->Release();
  t->Release();
}

TEST_F(TextureTest, AMissingFileFailsWithNothingOut) {
  // Starts non-null so that the check below proves the failing load cleared it; the value must
  // never be dereferenced.
  D3DTexture* t = reinterpret_cast<D3DTexture*>(1);
  EXPECT_EQ(D3D_LoadTexture(u"/nowhere/x.bmp", &t, 0, 0, D3DFMT_UNKNOWN, D3DPOOL_DEFAULT), E_FAIL);
  EXPECT_EQ(t, nullptr);
  EXPECT_TRUE(Logged(u"\"/nowhere/x.bmp\""));
}

struct FallbackCase {
  const char* name;
  D3DFORMAT requested;
  // The formats the device is told to refuse before the load.
  std::vector<D3DFORMAT> unsupported;
  // Tells whether a texture gets made, not what D3D_LoadTexture returns: the load returns S_OK
  // even where this is E_FAIL.
  HRESULT result;
  // Compared only when result is a success.
  D3DFORMAT made;
  // The two cases that end in R5G6B5 set this to R5G6B5 as well; the others keep the 32-bit
  // default.
  D3DFORMAT back_buffer = D3DFMT_X8R8G8B8;
};
// SetUp replaces the base version without calling it, so the device is opened once, with the back
// buffer of the case.
class TextureFallbackTest : public TextureTest, public ::testing::WithParamInterface<FallbackCase> {
 protected:
  void SetUp() override { StartDevice(kWidth, kHeight, GetParam().back_buffer); }
};

TEST_P(TextureFallbackTest, FollowsTheChain) {
  // The refusals come after StartDevice, because that resets the controls and would undo them.
  for (const D3DFORMAT f : GetParam().unsupported) platform::test::SetFormatUnsupported(f, true);
  const std::u16string path = Picture("p.bmp", 4, 4);
  D3DTexture* t = nullptr;
  ASSERT_EQ(D3D_LoadTexture(path.c_str(), &t, 0, 0, GetParam().requested, D3DPOOL_DEFAULT), S_OK);
  if (SUCCEEDED(GetParam().result)) {
    ASSERT_NE(t->texture, nullptr);
    EXPECT_EQ(t->format, GetParam().made);
  } else {
    // When no format is left, the only signs are the missing texture and a log line that names the
    // file.
    EXPECT_EQ(t->texture, nullptr);
    EXPECT_TRUE(Logged(u"p.bmp\""));
  }
  t->Release();
}

// The longest chain runs from A1R5G5B5, refused, through X8R8G8B8, refused, to R5G6B5, which is
// made. The E_FAIL case starts at R5G6B5, the end of that chain, and so has nowhere to go.
INSTANTIATE_TEST_SUITE_P(
    Formats, TextureFallbackTest,
    ::testing::Values(FallbackCase{"A8R8G8B8_falls_back_to_A4R4G4B4", D3DFMT_A8R8G8B8, {D3DFMT_A8R8G8B8}, S_OK,
                                   D3DFMT_A4R4G4B4},
                      FallbackCase{"X8R8G8B8_falls_back_to_R5G6B5", D3DFMT_X8R8G8B8, {D3DFMT_X8R8G8B8}, S_OK,
                                   D3DFMT_R5G6B5, D3DFMT_R5G6B5},
                      FallbackCase{"A1R5G5B5_falls_back_to_X8R8G8B8", D3DFMT_A1R5G5B5, {D3DFMT_A1R5G5B5}, S_OK,
                                   D3DFMT_X8R8G8B8},
                      FallbackCase{"A1R5G5B5_then_X8R8G8B8_fall_back_to_R5G6B5", D3DFMT_A1R5G5B5,
                                   {D3DFMT_A1R5G5B5, D3DFMT_X8R8G8B8}, S_OK, D3DFMT_R5G6B5, D3DFMT_R5G6B5},
                      FallbackCase{"R5G6B5_has_no_fallback", D3DFMT_R5G6B5, {D3DFMT_R5G6B5}, E_FAIL, D3DFMT_UNKNOWN},
                      // a 24-bit picture: the device has no R8G8B8 textures
                      FallbackCase{"R8G8B8_picture_becomes_X8R8G8B8", D3DFMT_UNKNOWN, {}, S_OK, D3DFMT_X8R8G8B8}),
    test_support::ByName());

// The walk of the live set by display name holds the device lock, so textures released on
// another thread meanwhile are destroyed only after it (AddressSanitizer shows a walk that
// reads a texture after its destruction).
TEST_F(TextureTest, FindingByFileNameIsSafeWhileOtherThreadsReleaseTextures) {
  std::atomic<bool> stop{false};
  // The thread keeps adding unnamed textures to the live set and removing them, so the set changes
  // while the loop below walks it.
  std::thread churn([&stop] {
    while (!stop.load()) (new tovrane::D3DTexture())->Release();
  });
  // EXPECT does not leave the test on failure, as ASSERT would, so a wrong result still reaches
  // the join. Destroying a thread that was not joined ends the program.
  for (int i = 0; i < 20000; ++i) EXPECT_EQ(tovrane::D3D_FindTextureByFileName(u"never.bmp"), nullptr);
  stop = true;
  churn.join();
}

TEST_F(TextureTest, TheSizeDivisorReducesWithLinearFiltering) {
  // Must be set before the load, which works out the surface size.
  tovrane::SetTextureSizeDivisor(2);
  const std::u16string path = Picture("big.bmp", 512, 256);
  D3DTexture* t = nullptr;
  ASSERT_EQ(D3D_LoadTexture(path.c_str(), &t, 0, 0, D3DFMT_A8R8G8B8, D3DPOOL_DEFAULT), S_OK);
  // The surface and its used part are halved, 512 x 256 to 256 x 128, while image_width and
  // image_height keep the size of the picture in the file.
  EXPECT_EQ(t->surface_width, 256u);
  EXPECT_EQ(t->surface_height, 128u);
  EXPECT_EQ(t->used_width, 256u);
  EXPECT_EQ(t->used_height, 128u);
  EXPECT_EQ(t->image_width, 512u);
  EXPECT_EQ(t->image_height, 256u);
  EXPECT_EQ(t->filter, static_cast<DWORD>(D3DX_FILTER_LINEAR));
  t->Release();
}

// Loading and creating both ask for DEFAULT and succeed in another pool, so code that depends on
// the pool must read it from the texture rather than assume what it asked for.
TEST_F(TextureTest, OutOfVideoMemoryMovesTexturesToSystemMemory) {
  platform::test::SetVideoMemoryExhausted(true);
  const std::u16string path = Picture("s.bmp", 8, 8);
  D3DTexture *loaded = nullptr, *empty = nullptr;
  ASSERT_EQ(D3D_LoadTexture(path.c_str(), &loaded, 0, 0, D3DFMT_A8R8G8B8, D3DPOOL_DEFAULT), S_OK);
  ASSERT_NE(loaded->texture, nullptr);
  EXPECT_EQ(loaded->pool, D3DPOOL_SYSTEMMEM);
  ASSERT_EQ(D3D_CreateTexture(&empty, 8, 8, 0, D3DFMT_A8R8G8B8, D3DPOOL_DEFAULT), S_OK);
  EXPECT_EQ(empty->pool, D3DPOOL_SYSTEMMEM);
  loaded->Release();
  empty->Release();
}

TEST_F(TextureTest, TheImageCachePathGivesTheSamePixels) {
  // Turned on before the load, since the fixture starts with the cache off and the file would
  // otherwise not be held.
  tovrane::ShellGlobals().EnableImageCache = 1;
  const std::u16string path = Picture("c.bmp", 8, 4);
  D3DTexture* t = nullptr;
  ASSERT_EQ(D3D_LoadTexture(path.c_str(), &t, 0, 0, D3DFMT_A8R8G8B8, D3DPOOL_DEFAULT), S_OK);
  EXPECT_TRUE(tovrane::device::test::ImageCacheHolds(path.c_str()));
  // The pattern supplies the colour and the load an opaque alpha, so 0xFF is added to the expected
  // value.
  EXPECT_EQ(TexelOf(t, 3, 2), 0xFF000000u | test_support::Gradient(3, 2));
  t->Release();
}

TEST_F(TextureTest, AResetRestoresFromBackupsAndFillsTheRestBlack) {
  const std::u16string path = Picture("r.bmp", 8, 8);
  D3DTexture *loaded = nullptr, *target = nullptr;
  ASSERT_EQ(D3D_LoadTexture(path.c_str(), &loaded, 0, 0, D3DFMT_A8R8G8B8, D3DPOOL_DEFAULT), S_OK);
  ASSERT_EQ(D3D_CreateTexture(&target, 8, 8, D3DUSAGE_RENDERTARGET, D3DFMT_A8R8G8B8, D3DPOOL_DEFAULT), S_OK);
  ASSERT_EQ(target->ColorFill(nullptr, 0xFF00FF00), D3D_OK);
  // A render texture that lost its contents without a backup being taken.
  target->texture->Release();
  // Cleared together with the release, or the reset would work on a freed texture. Null with no
  // backup is the state that gets filled black.
  target->texture = nullptr;
  ASSERT_EQ(tovrane::D3DApplication::Reset(nullptr), D3D_OK);
  ASSERT_NE(loaded->texture, nullptr);
  // The backup stays with the texture after it has been restored.
  EXPECT_NE(loaded->backup, nullptr);
  EXPECT_EQ(TexelOf(loaded, 5, 6), 0xFF000000u | test_support::Gradient(5, 6));
  ASSERT_NE(target->texture, nullptr);
  // Opaque black, not the green from before: without a backup the old contents cannot come back.
  EXPECT_EQ(TexelOf(target, 3, 3), 0xFF000000u);
  // A render texture with contents keeps them through the next reset.
  ASSERT_EQ(target->ColorFill(nullptr, 0xFF0000FF), D3D_OK);
  ASSERT_EQ(tovrane::D3DApplication::Reset(nullptr), D3D_OK);
  EXPECT_EQ(TexelOf(target, 1, 1), 0xFF0000FFu);
  loaded->Release();
  target->Release();
}

TEST_F(TextureTest, ColorFillIsClampedToTheSurface) {
  D3DTexture* t = nullptr;
  ASSERT_EQ(D3D_CreateTexture(&t, 8, 8, D3DUSAGE_RENDERTARGET, D3DFMT_A8R8G8B8, D3DPOOL_DEFAULT), S_OK);
  ASSERT_EQ(t->ColorFill(nullptr, 0xFF000000), D3D_OK);
  // Left is clamped from -4 to 0, and right and bottom from 100 to 8. The fill covers columns 0 to
  // 7 of rows 6 and 7, so (0, 7) turns white and (0, 5) stays black.
  const RECT wide{-4, 6, 100, 100};
  ASSERT_EQ(t->ColorFill(&wide, 0xFFFFFFFF), D3D_OK);
  EXPECT_EQ(TexelOf(t, 0, 7), 0xFFFFFFFFu);
  EXPECT_EQ(TexelOf(t, 0, 5), 0xFF000000u);
  t->Release();
}

TEST_F(TextureTest, PendingImagesAreKeptWithTheirRectangles) {
  const std::u16string part = Picture("part.bmp", 4, 2, [](int, int) -> std::uint32_t { return 0xFF0000; });
  D3DTexture* t = nullptr;
  ASSERT_EQ(D3D_CreateTexture(&t, 16, 16, 0, D3DFMT_A8R8G8B8, D3DPOOL_SYSTEMMEM), S_OK);
  // A file that cannot be read adds no entry: the list holds only one after the next call.
  EXPECT_EQ(t->AddPendingImage(u"/nowhere.bmp", 0, 0), E_FAIL);
  ASSERT_EQ(t->AddPendingImage(part.c_str(), 3, 5), S_OK);
  ASSERT_EQ(t->pending_images.size(), 1u);
  // A reference into the list; adding another image could move the entries and leave it dangling.
  const tovrane::PendingImage& entry = t->pending_images[0];
  EXPECT_EQ(entry.rect.left, 3);
  EXPECT_EQ(entry.rect.top, 5);
  // Right and bottom are the position plus the picture's size, 3 + 4 and 5 + 2, and lie just
  // outside the rectangle.
  EXPECT_EQ(entry.rect.right, 7);
  EXPECT_EQ(entry.rect.bottom, 7);
  // The bytes kept in the entry are enough for the load, which is given no path. Pixel (4, 6) lies
  // inside the rectangle from (3, 5) to (7, 7).
  ASSERT_EQ(t->Load(entry.bytes.data(), entry.byte_count, &entry.rect), D3D_OK);
  EXPECT_EQ(TexelOf(t, 4, 6), 0xFFFF0000u);
  ASSERT_EQ(t->LoadImageAt(part.c_str(), 0, 0), D3D_OK);
  EXPECT_EQ(TexelOf(t, 0, 0), 0xFFFF0000u);
  t->Release();
}

TEST_F(TextureTest, ShutdownEmptiesTheNameMapTheImageCacheAndTheFactory) {
  tovrane::ShellGlobals().EnableImageCache = 1;
  const std::u16string path = Picture("k.bmp", 4, 4);
  D3DTexture* t = nullptr;
  ASSERT_EQ(D3D_LoadTexture(path.c_str(), &t, 0, 0, D3DFMT_UNKNOWN, D3DPOOL_DEFAULT), S_OK);
  t->reference_count = 5;  // the shutdown destroys it whatever its count
  // Loading the picture has brought one imaging factory to life, so the 0 after the shutdown means
  // that it was released.
  EXPECT_EQ(platform::test::LiveImagingFactories(), 1);
  // Frees the texture, so t must not be released or read below. TearDown calls Destroy again,
  // which therefore has to cope with an application already gone.
  tovrane::D3DApplication::Destroy();
  EXPECT_EQ(tovrane::TextureNameMapSize(), 0u);
  EXPECT_EQ(tovrane::device::test::ImageCacheEntries(), 0);
  EXPECT_EQ(platform::test::LiveImagingFactories(), 0);
  EXPECT_EQ(tovrane::LiveSetSize(tovrane::D3DLiveKind::Texture), 0u);
}

TEST_F(TextureTest, CubeTexturesAreSharedAndKeepTheirFacesThroughAReset) {
  const std::u16string path = Picture("sky.bmp", 16, 16);
  D3DTexture *cube = nullptr, *again = nullptr;
  ASSERT_EQ(tovrane::D3D_LoadCubeTexture(path.c_str(), &cube), S_OK);
  ASSERT_NE(cube->texture, nullptr);
  EXPECT_EQ(cube->flags & tovrane::D3DTextureCube, tovrane::D3DTextureCube);
  EXPECT_EQ(cube->surface_width, 16u);
  // Plain gives null for a cube texture, so TexelOf cannot be used on it and the face is read step
  // by step below.
  EXPECT_EQ(cube->Plain(), nullptr);
  ASSERT_EQ(tovrane::D3D_LoadCubeTexture(Upper(path).c_str(), &again), S_OK);
  EXPECT_EQ(again, cube);
  ASSERT_EQ(tovrane::D3DApplication::Reset(nullptr), D3D_OK);
  ASSERT_NE(cube->backup, nullptr);
  IDirect3DSurface9 *face = nullptr, *copy = nullptr;
  // The cast is valid only because the texture was made as a cube. The negative Z face is the last
  // of the six, and it is expected to show the same picture.
  ASSERT_EQ(static_cast<IDirect3DCubeTexture9*>(cube->texture)->GetCubeMapSurface(D3DCUBEMAP_FACE_NEGATIVE_Z, 0, &face),
            D3D_OK);
  ASSERT_EQ(device_->CreateOffscreenPlainSurface(16, 16, D3DFMT_A8R8G8B8, D3DPOOL_SYSTEMMEM, &copy, nullptr), D3D_OK);
  ASSERT_EQ(D3DXLoadSurfaceFromSurface(copy, nullptr, nullptr, face, nullptr, nullptr, D3DX_FILTER_NONE, 0), D3D_OK);
  D3DLOCKED_RECT locked{};
  copy->LockRect(&locked, nullptr, D3DLOCK_READONLY);
  D3DCOLOR c = 0;
  // Row 7, column 9: 7 pitches down and 36 bytes along.
  std::memcpy(&c, static_cast<BYTE*>(locked.pBits) + 7 * locked.Pitch + 9 * 4, 4);
  copy->UnlockRect();
  EXPECT_EQ(c, 0xFF000000u | test_support::Gradient(9, 7));
  copy->Release();
  face->Release();
  again->Release();
  cube->Release();
}

TEST_F(TextureTest, AlphaSurvivesTheImageCache) {
  // The sheet is built by hand because the picture has to carry its own alpha.
  IDirect3DSurface9* source = nullptr;
  ASSERT_EQ(device_->CreateOffscreenPlainSurface(4, 4, D3DFMT_A8R8G8B8, D3DPOOL_SYSTEMMEM, &source, nullptr), D3D_OK);
  D3DLOCKED_RECT locked{};
  source->LockRect(&locked, nullptr, 0);
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 4; ++x) {
      // Alpha rises with the column, 0x20, 0x60, 0xA0, 0xE0, over one fixed colour. Column 2 gives
      // 0x40 * 2 + 0x20 = 0xA0, the value checked at (2, 1).
      const D3DCOLOR c = (static_cast<D3DCOLOR>(0x40 * x + 0x20) << 24) | 0x00336699u;
      std::memcpy(static_cast<BYTE*>(locked.pBits) + y * locked.Pitch + x * 4, &c, 4);
    }
  source->UnlockRect();
  const std::u16string path = test_support::U16Path(dir_.path() / "glass.png");
  ASSERT_EQ(D3DXSaveSurfaceToFileW(path.c_str(), D3DXIFF_PNG, source, nullptr, nullptr), D3D_OK);
  source->Release();
  tovrane::ShellGlobals().EnableImageCache = 1;
  D3DTexture* t = nullptr;
  ASSERT_EQ(D3D_LoadTexture(path.c_str(), &t, 0, 0, D3DFMT_UNKNOWN, D3DPOOL_DEFAULT), S_OK);
  EXPECT_TRUE(tovrane::device::test::ImageCacheHolds(path.c_str()));
  // No format was asked for, so the choice follows the picture, and one with alpha needs a format
  // that can hold it.
  EXPECT_EQ(t->format, D3DFMT_A8R8G8B8);
  EXPECT_EQ(TexelOf(t, 2, 1), 0xA0336699u);
  t->Release();
}

}  // namespace
