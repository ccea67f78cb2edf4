/*
 * Checks how Windows-style locale names become host names, how locale objects are made from them,
 * and what the language start-up sets for the whole process. The start-up is compared with
 * get_localize_info(), not with fixed values, because the settings in force decide the code page
 * and thread locale.
 */
#include "tlib/language/language_locale.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cstdlib>
#include <locale>

#include "platform/kernel/codepage.h"
#include "platform/kernel/debug_output.h"
#include "platform/kernel/locale.h"
#include "tlib/language/localize.h"

namespace {

TEST(LanguageLocale, WindowsNamesMapToHostNames) {
  EXPECT_EQ(platform::HostLocaleName("ENU_USA.1252"), "en_US.UTF-8");
  EXPECT_EQ(platform::HostLocaleName("JPN_JPN.UTF8"), "ja_JP.UTF-8");
  EXPECT_EQ(platform::HostLocaleName("de_DE"), "de_DE.UTF-8");
  // An unknown language gives an empty name, which is how a caller can tell it from a usable one.
  EXPECT_EQ(platform::HostLocaleName("XYZ_ABC.1252"), "");
  EXPECT_EQ(platform::HostLocaleName("C.UTF-8"), "C.UTF-8");
  EXPECT_EQ(platform::HostLocaleName("C"), "C");
}

TEST(LanguageLocale, UnknownNamesGiveNoLocale) {
  EXPECT_EQ(_create_locale(LC_ALL, "XYZ_ABC.UTF8"), nullptr);
  _locale_t classic = _create_locale(LC_ALL, "C");
  EXPECT_NE(classic, nullptr);
  _free_locale(classic);
}

TEST(LanguageLocale, StartUpNeverThrowsAndAppliesTheCodePage) {
  platform::test::DebugOutputCapture capture;
  const UINT saved = GetACP();
  EXPECT_NO_THROW(InitializeLanguageLocale());
  EXPECT_EQ(GetACP(), get_localize_info().codepage);
  EXPECT_EQ(GetThreadLocale(), get_localize_info().lcid);
  // Whether the host has the language's locale or not, text stays UTF-8: a missing locale
  // falls back to C.UTF-8 with a warning.
  EXPECT_NE(number_locale(), nullptr);
  // The plain "C" locale has one byte per character, so a larger maximum shows that a multibyte
  // locale is in force.
  EXPECT_GT(MB_CUR_MAX, 1u);
  if (capture.Text().find(u"Locale") != std::u16string::npos) {
    EXPECT_NE(capture.Text().find(u"C.UTF-8 is used instead"), std::u16string::npos);
  }
  // The start-up changed process-wide state, so the code page, the C++ locale and the C locale are
  // put back for the tests that follow.
  platform::SetAnsiCodePage(saved);
  std::locale::global(std::locale::classic());
  std::setlocale(LC_ALL, "C");
}

}  // namespace
