// Text conversions for the dialogs.
#include "app/dialogs/dialog_text.h"

#include <gtest/gtest.h>

#include <string>

namespace dialog_text_test {

using namespace tovrane::shell;

// Checks that the UTF-8 bytes C3 A9 become the single character é, that plain text survives the
// ANSI conversions, and that null input to Utf8ToWide or WideToAnsiString gives empty text.
TEST(DialogText, ConversionsKeepTheTextAndNoTextGivesEmptyText) {
  EXPECT_EQ(std::u16string(Utf8ToWide("Caf\xC3\xA9")), u"Café");
  EXPECT_EQ(std::u16string(Utf8ToWide(nullptr)), u"");
  EXPECT_EQ(std::u16string(AnsiToWide("Plain")), u"Plain");
  EXPECT_EQ(WideToAnsiString(u"Plain"), "Plain");
  EXPECT_EQ(WideToAnsiString(nullptr), "");
}

}  // namespace dialog_text_test
