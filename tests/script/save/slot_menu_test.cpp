// The save and load items of the main window's menu after a scan of the save slots.
#include "script/save/slot_menu.h"

#include <cstdlib>
#include <ctime>

#include "platform/kernel/locale.h"
#include "platform/windows/menus.h"
#include "script/save/slot_fixture.h"

namespace save_test {
namespace {

// Builds a menu with one save item and one load item per slot, lets scan_save_slots fill it from
// files the fixture wrote, and reads texts and states back by command id. SetUp fixes the time
// zone and locale, which the expected date text depends on, and TearDown puts them back. The slot
// table is cached: a save written after it was read shows up only after refresh_slot_table(true),
// followed by another scan.
class SlotMenu : public SlotTest {
 protected:
  void SetUp() override {
    SlotTest::SetUp();
    const char* zone = std::getenv("TZ");
    had_zone_ = zone != nullptr;
    // Copied into a string because setenv may invalidate the pointer that getenv returned.
    if (had_zone_) saved_zone_ = zone;
    // POSIX counts west as positive, so JST-9 is nine hours ahead of UTC. kBaseTime, 15:04:05 UTC
    // on the 14th, becomes 0:04:05 on the 15th, so a missed conversion shows in the date too.
    setenv("TZ", "JST-9", 1);
    tzset();
    SetThreadLocale(0x0411);
    root_ = CreateMenu();
    save_ = SlotItems(kSaveSlotId);
    load_ = SlotItems(kLoadSlotId);
    AppendMenuW(root_, MF_POPUP, reinterpret_cast<UINT_PTR>(save_), u"Save");
    AppendMenuW(root_, MF_POPUP, reinterpret_cast<UINT_PTR>(load_), u"Load");
  }
  void TearDown() override {
    // Destroys the save and load popups as well, since they were attached to the root with
    // MF_POPUP.
    DestroyMenu(root_);
    SetThreadLocale(0);
    if (had_zone_) setenv("TZ", saved_zone_.c_str(), 1);
    else unsetenv("TZ");
    tzset();
    SlotTest::TearDown();
  }
  static HMENU SlotItems(UINT first) {
    const HMENU menu = CreatePopupMenu();
    for (int slot = 0; slot < kSlotCount; ++slot) AppendMenuW(menu, MF_STRING, first + slot, u"Slot");
    return menu;
  }
  std::u16string Text(UINT id) const {
    WCHAR text[160] = {};
    GetMenuStringW(root_, id, text, 160, MF_BYCOMMAND);
    return text;
  }
  UINT State(UINT id) const { return GetMenuState(root_, id, MF_BYCOMMAND); }
  std::vector<UINT> Defaults() const {
    std::vector<UINT> ids;
    // Save ids come first, then load ids, each in slot order; the expected vectors below are
    // written in that order.
    for (const UINT first : {kSaveSlotId, kLoadSlotId})
      for (int slot = 0; slot < kSlotCount; ++slot)
        if (State(first + slot) & MF_DEFAULT) ids.push_back(first + slot);
    return ids;
  }

  HMENU root_ = nullptr, save_ = nullptr, load_ = nullptr;
  bool had_zone_ = false;
  std::string saved_zone_;
};

constexpr UINT kGrayed = MF_GRAYED | MF_DISABLED;

TEST_F(SlotMenu, AUsedSlotShowsItsLocalDateTimeAndTitleAndAnEmptyOneTheEmptyText) {
  WriteSave(2, u"The gate");
  scan_save_slots(root_);
  EXPECT_EQ(Text(kLoadSlotId + 2), u"2026/12/15 0:04:05 The gate");
  EXPECT_EQ(Text(kSaveSlotId + 2), u"2026/12/15 0:04:05 The gate");
  EXPECT_EQ(Text(kLoadSlotId + 3), u"(empty)");
  EXPECT_EQ(State(kLoadSlotId + 2) & kGrayed, 0u);
  EXPECT_EQ(State(kLoadSlotId + 3) & kGrayed, kGrayed) << "nothing to load";
  EXPECT_EQ(State(kSaveSlotId + 3) & kGrayed, 0u);
}

TEST_F(SlotMenu, AutomaticAndInterruptSlotsCannotBeSavedInto) {
  WriteSave(105, u"auto");
  scan_save_slots(root_);
  for (int slot = 100; slot < kSlotCount; ++slot) EXPECT_EQ(State(kSaveSlotId + slot) & kGrayed, kGrayed) << slot;
  EXPECT_EQ(State(kSaveSlotId + 99) & kGrayed, 0u);
  EXPECT_EQ(State(kLoadSlotId + 105) & kGrayed, 0u);
}

TEST_F(SlotMenu, OnlyTheNewestManualAndAutomaticSlotsAreDefault) {
  WriteSave(3, u"three", kGameSaveType, kBaseTime);
  WriteSave(7, u"seven", kGameSaveType, kBaseTime + kSecond);
  // Newer than slot 7, yet both are marked: slots below 100 and the automatic ones each have their
  // own newest.
  WriteSave(101, u"auto 1", kGameSaveType, kBaseTime + 2 * kSecond);
  WriteSave(102, u"auto 2", kGameSaveType, kBaseTime);
  scan_save_slots(root_);
  EXPECT_EQ(Defaults(), (std::vector<UINT>{kSaveSlotId + 7, kSaveSlotId + 101, kLoadSlotId + 7, kLoadSlotId + 101}));
  WriteSave(3, u"three again", kGameSaveType, kBaseTime + 5 * kSecond);
  refresh_slot_table(true);
  scan_save_slots(nullptr);
  EXPECT_EQ(Defaults(), (std::vector<UINT>{kSaveSlotId + 3, kSaveSlotId + 101, kLoadSlotId + 3, kLoadSlotId + 101}))
      << "the menu given last is scanned again and the old marks are gone";
}

TEST_F(SlotMenu, TheQuickSaveIsSlotZero) {
  EXPECT_FALSE(quick_save_exists());
  WriteSave(0, u"quick");
  refresh_slot_table(true);
  EXPECT_TRUE(quick_save_exists());
}

}  // namespace
}  // namespace save_test
