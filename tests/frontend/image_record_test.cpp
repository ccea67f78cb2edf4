// The image record: a holder is attached only to a window and only with an image, and only the
// record's own window is drawn by it.
#include "frontend/image_record.h"

#include <gtest/gtest.h>

#include "platform/windows/icons.h"
#include "platform/windows/window.h"

namespace {
using tovrane::frontend::AttachImageHolder;
using tovrane::frontend::DrawAttachedImage;
using tovrane::frontend::image_record_t;

// Keeps GDI+ running around each test. Records are locals of the test body, so their holders are
// destroyed before TearDown shuts GDI+ down.
class ImageRecord : public testing::Test {
 protected:
  void SetUp() override {
    const Gdiplus::GdiplusStartupInput input;
    ASSERT_EQ(GdiplusStartup(&token_, &input, nullptr), Gdiplus::Ok);
  }
  void TearDown() override { GdiplusShutdown(token_); }
  // Loads a new icon at each call. Without LR_SHARED the handle is the caller's to destroy, a duty
  // that passes to the holder.
  static std::unique_ptr<GdiPlus::ImageHolderFromIconResource> ProgramIcon() {
    return std::make_unique<GdiPlus::ImageHolderFromIconResource>(static_cast<HICON>(
        LoadImageW(nullptr, MAKEINTRESOURCEW(kProgramIconId), IMAGE_ICON, 0, 0, LR_DEFAULTSIZE)));
  }
  ULONG_PTR token_ = 0;
  HWND const window_ = reinterpret_cast<HWND>(0x10);  // stands for the owner-drawn window
};

TEST_F(ImageRecord, AHolderNeedsAWindowAndAnImage) {
  // A baseline, so icons that are already alive do not disturb the counts.
  const int icons = platform::test::LiveIconCount();
  image_record_t record;
  EXPECT_FALSE(AttachImageHolder(record, ProgramIcon())) << "no window";
  EXPECT_EQ(platform::test::LiveIconCount(), icons) << "a refused holder takes its icon with it";
  record.window = window_;
  // A holder made from a null icon has no image to draw.
  EXPECT_FALSE(AttachImageHolder(record, std::make_unique<GdiPlus::ImageHolderFromIconResource>(nullptr)));
  EXPECT_FALSE(AttachImageHolder(record, nullptr));
  EXPECT_TRUE(AttachImageHolder(record, ProgramIcon()));
  // One more than the baseline: only the accepted holder still keeps an icon.
  EXPECT_EQ(platform::test::LiveIconCount(), icons + 1);
  record.holder.reset();
  EXPECT_EQ(platform::test::LiveIconCount(), icons);
}

TEST_F(ImageRecord, OnlyTheRecordsWindowIsItsToDraw) {
  image_record_t record;
  record.window = window_;
  ASSERT_TRUE(AttachImageHolder(record, ProgramIcon()));
  // Zeroed, so hDC is null; the answer depends on hwndItem alone.
  DRAWITEMSTRUCT item{};
  item.hwndItem = reinterpret_cast<HWND>(0x20);
  EXPECT_FALSE(DrawAttachedImage(record, item));
  item.hwndItem = window_;
  EXPECT_TRUE(DrawAttachedImage(record, item)) << "its own item, even without a DC to draw on";
}

}  // namespace
