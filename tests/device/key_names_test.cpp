// The key maps and the display names of keys and pad buttons, with no language document (the
// built-in texts answer).
#include <gtest/gtest.h>

#include "device/input/input_state.h"
#include "platform/input/keyboard.h"
#include "platform/windows/messages.h"
#include "support/test_names.h"
#include "tlib/language/text_table.h"

using tovrane::DIApplication;

namespace {
// Names are looked up with no language document, so the expected texts do not depend on the
// installed language. Restoring the document before the last reset leaves the text tables ready
// for other suites.
class KeyNames : public ::testing::Test {
 protected:
  void SetUp() override {
    INTERNATIONAL::test::OverrideUIDocument(nullptr);
    INTERNATIONAL::test::ResetTextTables();
  }
  void TearDown() override {
    INTERNATIONAL::test::RestoreUIDocument();
    INTERNATIONAL::test::ResetTextTables();
    platform::test::ResetKeyboardState();
  }
};

// A raw-input scan code with its prefix and release flags, and the virtual key it must give.
struct ScanCase {
  const char* name;
  UINT scan, flags, vk;
};
class ScanMap : public ::testing::TestWithParam<ScanCase> {};
}  // namespace

TEST_P(ScanMap, TellsTheKeypadEnterAndTheSidesApart) {
  const ScanCase c = GetParam();
  EXPECT_EQ(DIApplication::ScanToVk(c.scan, c.flags), c.vk);
}

// Scan codes 0x1C, 0x1D and 0x38 are shared by two keys each, and the E0 prefix picks the keypad
// or right-hand one. The Shift keys have codes of their own. The release flag must not change the
// answer, and an E1 prefix gives 0.
INSTANTIATE_TEST_SUITE_P(Table, ScanMap,
                         ::testing::Values(ScanCase{"KeypadEnter", 0x1C, RI_KEY_E0, 0xC3},
                                           ScanCase{"Enter", 0x1C, 0, VK_RETURN},
                                           ScanCase{"LeftShift", 0x2A, 0, VK_LSHIFT},
                                           ScanCase{"RightShift", 0x36, 0, VK_RSHIFT},
                                           ScanCase{"LeftCtrl", 0x1D, 0, VK_LCONTROL},
                                           ScanCase{"RightCtrl", 0x1D, RI_KEY_E0, VK_RCONTROL},
                                           ScanCase{"RightAlt", 0x38, RI_KEY_E0, VK_RMENU},
                                           ScanCase{"RightCtrl_released", 0x1D, RI_KEY_E0 | RI_KEY_BREAK, VK_RCONTROL},
                                           ScanCase{"E1_prefix_is_no_key", 0x1C, RI_KEY_E1, 0}),
                         test_support::ByName());

TEST(KeyCodes, MouseAndPadCodesAreNotKeys) {
  // The mouse codes skip 3, and the pad range runs from 0xC3 to 0xDA. The next line tests the
  // values just outside both ranges.
  for (UINT vk : {1u, 2u, 4u, 5u, 6u, 0xC3u, 0xDAu}) EXPECT_TRUE(tovrane::IsMouseOrPadVk(vk)) << vk;
  for (UINT vk : {0u, 3u, 7u, 0xC2u, 0xDBu}) EXPECT_FALSE(tovrane::IsMouseOrPadVk(vk)) << vk;
}

TEST(KeyCodes, DecodeKeyInfoReadsTheMessageForm) {
  const auto info = DIApplication::DecodeKeyInfo((0x1DL << 16) | (1L << 24));
  EXPECT_EQ(info.prefix, 0xE0u);
  EXPECT_EQ(info.vk, VK_RCONTROL);
  EXPECT_EQ(info.scan, 0x1Du);
  // Bit 25 asks for no distinction between left and right, so the same key comes back as plain
  // VK_CONTROL.
  EXPECT_EQ(DIApplication::DecodeKeyInfo((0x1DL << 16) | (1L << 24) | (1L << 25)).vk, VK_CONTROL);
}

TEST_F(KeyNames, ModifiersLoseTheirSideOtherKeysKeepTheirWholeName) {
  // The name without a side is the same for the general code and for the left or right one.
  EXPECT_EQ(DIApplication::GetKeyNameByVk(VK_SHIFT), u"Shift");
  EXPECT_EQ(DIApplication::GetKeyNameByVk(VK_RSHIFT), u"Shift");
  EXPECT_EQ(DIApplication::GetKeyNameByVk(VK_RCONTROL), u"Ctrl");
  EXPECT_EQ(DIApplication::GetKeyNameByVk(VK_LWIN), u"Windows");
  EXPECT_EQ(DIApplication::GetKeyNameByVk('A'), u"A");
  EXPECT_EQ(DIApplication::GetKeyNameByVk(VK_RETURN), u"Enter");
  // The arrows and the block above them share scan codes with the keypad: theirs is the E0 one.
  EXPECT_EQ(DIApplication::GetKeyNameByVk(VK_UP), u"Up");
  EXPECT_EQ(DIApplication::GetKeyNameByVk(VK_LEFT), u"Left");
  EXPECT_EQ(DIApplication::GetKeyNameByVk(VK_PRIOR), u"Page Up");
}

TEST_F(KeyNames, LanguageTextsComeFirst) {
  // These two names come from the text table, where the keypad keys have entries of their own.
  EXPECT_EQ(DIApplication::GetKeyNameByVk(0xC3), u"NumPadEnter");
  EXPECT_EQ(DIApplication::GetKeyNameByVk(VK_NUMPAD5), u"NumPad5");
}

TEST_F(KeyNames, KeysWithoutANameGetACode) {
  // The fallback is "Vk" with the code as two hexadecimal digits.
  EXPECT_EQ(DIApplication::GetKeyNameByVk(7), u"Vk07");
  // With neither a scan code nor a virtual key there is nothing to show, so the result is empty
  // and not "Vk00".
  EXPECT_EQ(DIApplication::GetKeyName(0, 0), u"");
  // An extended scan code that names no key.
  EXPECT_EQ(DIApplication::GetKeyName((0x7FL << 16) | (1L << 24), 0), u"Sc7F.E0");
}

TEST_F(KeyNames, ButtonNamesFromThePadTables) {
  EXPECT_EQ(DIApplication::GetButtonName(-1, 0), u"");
  // The second argument selects a table. Table 1 counts from one, so button 3 is "4", while an
  // index past its end is printed unchanged, as 25 is here.
  EXPECT_EQ(DIApplication::GetButtonName(25, 1), u"25");
  EXPECT_EQ(DIApplication::GetButtonName(3, 1), u"4");
  // Table 2 holds the XInput names, and some of them carry markup around the letter that callers
  // receive as part of the text.
  EXPECT_EQ(DIApplication::GetButtonName(0, 2), u"[67ff00]A[]");
  EXPECT_EQ(DIApplication::GetButtonName(9, 2), u"RStick");
  EXPECT_EQ(DIApplication::GetButtonName(0, 0), u"[67ff00]A[]");  // no DirectInput pad: XInput names
  // An unknown table number falls back to the plain index, without adding one.
  EXPECT_EQ(DIApplication::GetButtonName(4, 7), u"4");
}
