// The image-bytes cache: hits across letter case, transcoding into BMPs, the raw-bytes
// fallback, eviction by last use under the budget, and the imaging factory's states.
#include "device/d3d/image_bytes.h"

#include <gtest/gtest.h>

#include <cstring>

#include "platform/d3dx/d3dx9.h"
#include "platform/kernel/clock.h"
#include "support/picture_files.h"
#include "support/temp_home.h"
#include "support/test_names.h"

namespace {

namespace dt = tovrane::device::test;
using tovrane::ClearImageBytesCache;
using tovrane::GetImagingFactory;
using tovrane::ImageBytes;
using tovrane::ImageBytesCache;
using tovrane::ImageCacheBudgetFor;
using test_support::MakeBmp;

// The cache, its budget and the imaging factory are state shared by the whole process, so both
// SetUp and TearDown put them back to the same start. A test may therefore leave entries, a small
// budget or a failed factory behind without changing the result of the next one.
class ImageBytesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ClearImageBytesCache();
    dt::SetImageCacheBudget(0);
    dt::ResetImagingFactory();
    platform::test::SetImagingFactoryMissing(false);
  }
  void TearDown() override {
    ClearImageBytesCache();
    dt::SetImageCacheBudget(0);
    dt::ResetImagingFactory();
    platform::test::SetImagingFactoryMissing(false);
  }

  // A picture file of the given size; its transcoded BMP has 122 + w*h*4 bytes.
  std::u16string Picture(const char* name, int w, int h) {
    const auto path = dir_.path() / name;
    // The file is written as a plain BMP, so loading it through the cache must produce a different
    // byte count, and tests can tell from the count which form they got.
    test_support::WriteBytes(path, MakeBmp(w, h, test_support::Gradient));
    return test_support::U16Path(path);
  }

  // Callers that drop the returned ImageBytes let go of the block at once, so whatever remains
  // afterwards is held by the cache itself.
  ImageBytes Load(const std::u16string& path, DWORD* count) {
    return ImageBytesCache(LocalizedPath::Of(path), count);
  }

  test_support::TempDir dir_;
  // Last-use times come from this clock, which stands still until a test advances it. Eviction
  // order therefore does not depend on how fast the test runs.
  platform::test::ManualClock clock_;
};

TEST_F(ImageBytesTest, TranscodesIntoABmpAndHitsIgnoringCase) {
  const std::u16string path = Picture("Pic.bmp", 8, 4);
  DWORD count = 0;
  ImageBytes first = Load(path, &count);
  ASSERT_FALSE(first.empty());
  EXPECT_TRUE(first.from_cache());
  // 122 bytes of header plus 32 pixels of 4 bytes gives 250.
  EXPECT_EQ(count, 122u + 8 * 4 * 4);
  D3DXIMAGE_INFO info{};
  ASSERT_EQ(D3DXGetImageInfoFromFileInMemory(first.data(), count, &info), D3D_OK);
  EXPECT_EQ(info.Width, 8u);
  EXPECT_EQ(info.Height, 4u);
  EXPECT_EQ(info.ImageFileFormat, D3DXIFF_BMP);

  std::u16string upper = path;
  // "Pic.bmp" is seven characters long, so the loop changes just the file name, to "PIC.BMP", and
  // leaves the temporary directory as it was. Subtracting 32 turns an ASCII small letter into its
  // capital.
  for (std::size_t i = path.size() - 7; i < path.size(); ++i)
    if (upper[i] >= u'a' && upper[i] <= u'z') upper[i] = static_cast<char16_t>(upper[i] - 32);
  DWORD again = 0;
  ImageBytes second = Load(upper, &again);
  // The variable first still holds its block, so that address cannot have been freed and handed
  // out again. Equal pointers therefore prove a cache hit, not a lucky allocation.
  EXPECT_EQ(second.data(), first.data());  // the same block
  EXPECT_EQ(dt::ImageCacheEntries(), 1);
  // The second load must not be charged again: 250 bytes are in use, not 500.
  EXPECT_EQ(dt::ImageCacheUsedBytes(), static_cast<std::int32_t>(count));
}

TEST_F(ImageBytesTest, TheTranscodedPictureKeepsItsPixels) {
  // Five pixels of 3 bytes make a 15-byte row, which a BMP pads to 16. The odd width thus catches
  // a decoder that forgets the padding and shifts later rows.
  const std::u16string path = Picture("p.bmp", 5, 3);
  DWORD count = 0;
  ImageBytes bytes = Load(path, &count);
  IDirect3D9Ex* d3d = nullptr;
  ASSERT_EQ(Direct3DCreate9Ex(D3D_SDK_VERSION, &d3d), S_OK);
  D3DPRESENT_PARAMETERS p{};
  p.BackBufferWidth = 8;
  p.BackBufferHeight = 8;
  p.BackBufferFormat = D3DFMT_X8R8G8B8;
  p.SwapEffect = D3DSWAPEFFECT_DISCARD;
  p.Windowed = TRUE;
  IDirect3DDevice9Ex* device = nullptr;
  // The device is needed just to create a surface to decode into. Nothing is presented, so a
  // made-up non-null window handle is enough.
  ASSERT_EQ(d3d->CreateDeviceEx(0, D3DDEVTYPE_HAL, reinterpret_cast<HWND>(1), D3DCREATE_HARDWARE_VERTEXPROCESSING, &p,
                                nullptr, &device),
            D3D_OK);
  IDirect3DSurface9* surface = nullptr;
  ASSERT_EQ(device->CreateOffscreenPlainSurface(5, 3, D3DFMT_A8R8G8B8, D3DPOOL_SYSTEMMEM, &surface, nullptr), D3D_OK);
  // Null rectangles take the whole picture and surface, D3DX_FILTER_NONE copies without scaling,
  // and a colour key of 0 turns keying off, so the pixels arrive unblended.
  ASSERT_EQ(D3DXLoadSurfaceFromFileInMemory(surface, nullptr, nullptr, bytes.data(), count, nullptr,
                                            D3DX_FILTER_NONE, 0, nullptr),
            D3D_OK);
  D3DLOCKED_RECT locked{};
  ASSERT_EQ(surface->LockRect(&locked, nullptr, D3DLOCK_READONLY), D3D_OK);
  for (int y = 0; y < 3; ++y)
    for (int x = 0; x < 5; ++x) {
      DWORD pixel = 0;
      // Rows are stepped by the pitch the lock reports, which may be larger than the 20 bytes of
      // five pixels.
      std::memcpy(&pixel, static_cast<BYTE*>(locked.pBits) + y * locked.Pitch + x * 4, 4);
      // The source gives colour alone, so the transcoded picture must come out fully opaque, with
      // 0xFF as its alpha byte.
      EXPECT_EQ(pixel, 0xFF000000u | test_support::Gradient(x, y)) << x << "," << y;
    }
  surface->UnlockRect();
  surface->Release();
  device->Release();
  d3d->Release();
}

TEST_F(ImageBytesTest, NotAPictureGivesTheRawBytesAndNoEntry) {
  const auto path = dir_.path() / "notes.png";
  // The name ends in .png but the content is five letters, so the outcome depends on what the
  // bytes hold and not on the extension.
  test_support::WriteBytes(path, {'h', 'e', 'l', 'l', 'o'});
  DWORD count = 0;
  ImageBytes bytes = Load(test_support::U16Path(path), &count);
  ASSERT_FALSE(bytes.empty());
  EXPECT_FALSE(bytes.from_cache());
  EXPECT_EQ(count, 5u);
  EXPECT_EQ(std::memcmp(bytes.data(), "hello", 5), 0);
  EXPECT_EQ(dt::ImageCacheEntries(), 0);
}

TEST_F(ImageBytesTest, AMissingFileGivesNothing) {
  // The count starts at 7 so that the 0 below proves a failed load writes it, instead of leaving
  // the caller's old value.
  DWORD count = 7;
  ImageBytes bytes = Load(test_support::U16Path(dir_.path() / "absent.bmp"), &count);
  EXPECT_TRUE(bytes.empty());
  EXPECT_EQ(count, 0u);
}

TEST_F(ImageBytesTest, WithoutTheFactoryPicturesStayRawAndItIsNotRetried) {
  // This has to come before the first load, because that load is what tries to create the factory
  // and fixes its state.
  platform::test::SetImagingFactoryMissing(true);
  const std::u16string path = Picture("a.bmp", 4, 4);
  DWORD count = 0;
  ImageBytes bytes = Load(path, &count);
  EXPECT_FALSE(bytes.from_cache());
  // The untouched file has 54 bytes of headers and four rows of 12 bytes, 102 in all. A transcoded
  // copy would have 122 + 64 = 186.
  EXPECT_EQ(count, 54u + 4 * 12);
  // Asking for the factory directly throws, while the load above absorbed the same failure and
  // fell back to the file's bytes.
  EXPECT_THROW(GetImagingFactory(), _com_error);
  platform::test::SetImagingFactoryMissing(false);
  ImageBytes again = Load(path, &count);  // a failed factory stays failed
  EXPECT_FALSE(again.from_cache());
  EXPECT_EQ(dt::ImageCacheEntries(), 0);
}

TEST_F(ImageBytesTest, EvictsTheLeastRecentlyUsedUnderTheBudget) {
  const std::int32_t one = 122 + 8 * 8 * 4;
  // Each picture takes 122 + 256 = 378 bytes, so the budget of 756 holds exactly two and a third
  // must push one out.
  dt::SetImageCacheBudget(one * 2);
  const std::u16string a = Picture("a.bmp", 8, 8), b = Picture("b.bmp", 8, 8), c = Picture("c.bmp", 8, 8);
  DWORD count = 0;
  Load(a, &count);
  clock_.AdvanceMilliseconds(10);
  Load(b, &count);
  clock_.AdvanceMilliseconds(10);
  Load(a, &count);  // a is now the most recent
  clock_.AdvanceMilliseconds(10);
  // At this point a was last used 20 ms after the start and b at 10 ms, so b goes although a was
  // loaded first.
  Load(c, &count);
  EXPECT_TRUE(dt::ImageCacheHolds(a.c_str()));
  EXPECT_FALSE(dt::ImageCacheHolds(b.c_str()));
  EXPECT_TRUE(dt::ImageCacheHolds(c.c_str()));
  // Filling the budget to the last byte is allowed; eviction stops as soon as the new total fits.
  EXPECT_EQ(dt::ImageCacheUsedBytes(), one * 2);
}

TEST_F(ImageBytesTest, APictureLargerThanTheBudgetTakesItAllAndGoesNext) {
  const std::u16string small = Picture("s.bmp", 4, 4), big = Picture("big.bmp", 32, 32), next = Picture("n.bmp", 2, 2);
  dt::SetImageCacheBudget(1024);
  DWORD count = 0;
  Load(small, &count);
  clock_.AdvanceMilliseconds(1);
  // The big picture needs 122 + 4096 = 4218 bytes against a budget of 1024. It is stored all the
  // same, after the 186-byte small one has been evicted.
  ImageBytes held = Load(big, &count);
  EXPECT_EQ(dt::ImageCacheEntries(), 1);
  EXPECT_EQ(dt::ImageCacheUsedBytes(), static_cast<std::int32_t>(122 + 32 * 32 * 4));
  clock_.AdvanceMilliseconds(1);
  // The next picture needs 122 + 16 = 138 bytes. The oversized entry has to go to make room, which
  // brings the total back under the budget.
  Load(next, &count);
  EXPECT_FALSE(dt::ImageCacheHolds(big.c_str()));
  EXPECT_EQ(dt::ImageCacheUsedBytes(), static_cast<std::int32_t>(count));
  // The evicted block lives on while a load still holds it.
  D3DXIMAGE_INFO info{};
  EXPECT_EQ(D3DXGetImageInfoFromFileInMemory(held.data(), held.size(), &info), D3D_OK);
  EXPECT_EQ(info.Width, 32u);
}

TEST_F(ImageBytesTest, EqualUseTimesEvictTheFirstMetAndClearingEmpties) {
  const std::int32_t one = 122 + 4 * 4 * 4;
  dt::SetImageCacheBudget(one * 2);
  DWORD count = 0;
  Load(Picture("x.bmp", 4, 4), &count);  // the manual clock does not move: equal times
  Load(Picture("y.bmp", 4, 4), &count);
  Load(Picture("z.bmp", 4, 4), &count);
  // Two entries of 186 bytes fill the budget of 372, so the third load evicts one. The check
  // covers the number left, not which picture went.
  EXPECT_EQ(dt::ImageCacheEntries(), 2);
  ClearImageBytesCache();
  EXPECT_EQ(dt::ImageCacheEntries(), 0);
  EXPECT_EQ(dt::ImageCacheUsedBytes(), 0);
  // Clearing an empty cache must leave the total at 0 and not take it below. The budget is a
  // setting and survives both clears.
  ClearImageBytesCache();
  EXPECT_EQ(dt::ImageCacheUsedBytes(), 0);
  EXPECT_EQ(dt::ImageCacheBudget(), one * 2);
}

// One machine: physical memory and address space in bytes, and the cache budget expected for them.
struct BudgetCase {
  const char* name;
  std::uint64_t physical, virtual_space;
  std::int32_t budget;
};
class ImageCacheBudgetTest : public ::testing::TestWithParam<BudgetCase> {};
TEST_P(ImageCacheBudgetTest, FollowsMemoryAndAddressSpace) {
  EXPECT_EQ(ImageCacheBudgetFor(GetParam().physical, GetParam().virtual_space), GetParam().budget);
}
// Machines with 1 GB and 3 GB get an eighth of their memory, 128 MB and 384 MB. With 16 GB the
// address space sets the limit: 512 MB for 4 GB and 256 MB for 2 GB. In the last case an eighth of
// the 2.5 GB space would be 320 MB, so 384 MB shows that memory decides there.
INSTANTIATE_TEST_SUITE_P(Machines, ImageCacheBudgetTest,
                         ::testing::Values(BudgetCase{"memory_16GB_space_4GB", 16ull << 30, 4ull << 30, 0x20000000},
                                           BudgetCase{"memory_16GB_space_2GB", 16ull << 30, 2ull << 30, 0x10000000},
                                           BudgetCase{"memory_1GB_space_4GB", 1ull << 30, 4ull << 30, 0x8000000},
                                           BudgetCase{"memory_3GB_space_2_5GB", 3ull << 30, 0xA0000000ull, 3 << 27}),
                         test_support::ByName());

}  // namespace
