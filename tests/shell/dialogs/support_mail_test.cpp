// The mail to the support: the escaping of its subject and text, the log and the notes on the
// clipboard whatever their encodings, and the ways the player reaches it (the emergency
// dialog's button and the main menu's command).
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cstring>
#include <fstream>
#include <string>

#include "platform/windows/clipboard.h"
#include "platform/windows/shell_execute.h"
#include "shell/dialogs/shell_dialogs_fixture.h"
#include "tlib/sys/log.h"
#include "tlib/sys/product_info.h"

namespace shell_test {
namespace {
using namespace tovrane::shell;
using platform::test::Call;
using platform::test::Click;

struct EncodeCase {
  const char* name;
  std::u16string text;
  std::u16string encoded;
};

class MailTextEncoding : public ::testing::TestWithParam<EncodeCase> {};

TEST_P(MailTextEncoding, EscapesWhatAMailAddressLineCannotCarry) {
  WCHAR out[256] = {};
  ASSERT_EQ(UrlEncodeMailText(out, 256, GetParam().text.c_str()), static_cast<int>(GetParam().encoded.size()));
  EXPECT_EQ(std::u16string(out), GetParam().encoded);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, MailTextEncoding,
    ::testing::Values(EncodeCase{"SpaceAndAmpersand", u"Tom & Jerry", u"Tom%20%26%20Jerry"},
                      EncodeCase{"LettersAndDigitsStay", u"Support2024", u"Support2024"},
                      EncodeCase{"LineEndsAndTabs", u"a\r\n\tb", u"a%0d%0a%09b"},
                      EncodeCase{"Punctuation", u"\"#%/;<=>?[]`{}", u"%22%23%25%2f%3b%3c%3d%3e%3f%5b%5d%60%7b%7d"},
                      EncodeCase{"OtherPunctuationStays", u"a:b,c.d!e'f(g)h*i+j@k~l-m_n|o\\p^q$",
                                 u"a:b,c.d!e'f(g)h*i+j@k~l-m_n|o\\p^q$"},
                      EncodeCase{"NonAsciiStays", u"ログイン é", u"ログイン%20é"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(MailTextEncodingLimits, TheTerminatorAlwaysFitsAndNullPointersFail) {
  WCHAR out[16] = {};
  // "ab&" needs 2 + 3 = 5 places and the terminator.
  EXPECT_EQ(UrlEncodeMailText(out, 6, u"ab&"), 5);
  EXPECT_EQ(std::u16string(out), u"ab%26");
  EXPECT_EQ(UrlEncodeMailText(out, 5, u"ab&"), -1);
  EXPECT_EQ(UrlEncodeMailText(out, 4, u"abc"), 3);
  EXPECT_EQ(UrlEncodeMailText(out, 3, u"abc"), -1);
  EXPECT_EQ(UrlEncodeMailText(out, 1, u""), 0);
  EXPECT_EQ(UrlEncodeMailText(nullptr, 16, u"a"), -1);
  EXPECT_EQ(UrlEncodeMailText(out, 16, nullptr), -1);
}

class SupportMail : public ShellDialogs {
 protected:
  void SetUp() override {
    ShellDialogs::SetUp();
    platform::test::ClearShellExecuteCalls();
    log_path_ = home_.path() / "last_run.log";
    // The log as the program writes it: UTF-16LE with its byte-order mark.
    const std::u16string log = u"\uFEFFProduct: test\r\nError: the device was lost.\r\n";
    std::ofstream(log_path_, std::ios::binary)
        .write(reinterpret_cast<const char*>(log.data()), static_cast<std::streamsize>(log.size() * 2));
    SetLogPath(platform::Utf8ToUtf16(log_path_.string()).c_str());
  }
  void TearDown() override {
    SetLogPath(nullptr);
    platform::test::ClearShellExecuteCalls();
    ShellDialogs::TearDown();
  }
  static std::u16string ClipboardText() {
    std::u16string text;
    if (!OpenClipboard(nullptr)) return text;
    if (const HANDLE block = GetClipboardData(CF_UNICODETEXT)) {
      if (const auto* data = static_cast<const char16_t*>(GlobalLock(block))) {
        text = data;
        GlobalUnlock(block);
      }
    }
    CloseClipboard();
    return text;
  }
  // The shipped notes, without their byte-order mark and in UTF-16.
  static std::u16string ShippedNotes() {
    std::ifstream file(ShippedFolder() / "doc" / "lang_en-US" / "support.txt", std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    EXPECT_EQ(bytes.rfind("\xEF\xBB\xBF", 0), 0u);
    return platform::Utf8ToUtf16(bytes.substr(3));
  }
  static std::u16string ExpectedMail() {
    return u"mailto:?subject=Support%20request:" + Encoded(GetProductInfoString()) + u"&body=" +
           Encoded(u"Please describe what happened before the game stopped:\r\n\r\n\r\nThe log of the last run has been "
                   u"copied to the clipboard. Please paste it below.\r\n");
  }
  static std::u16string Encoded(const std::u16string& text) {
    std::u16string out(4096, u'\0');
    out.resize(static_cast<std::size_t>(UrlEncodeMailText(out.data(), 4096, text.c_str())));
    return out;
  }
  std::filesystem::path log_path_;
};

TEST_F(SupportMail, TheEmergencyDialogsButtonOpensOneMailAndCopiesTheLogAndTheNotes) {
  platform::test::ScriptDialog(134, {Click(1266), Click(1430)});
  EXPECT_EQ(ShowEmergencyDialog(), 1);
  const auto calls = platform::test::ShellExecuteCalls();
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_EQ(calls[0].verb, u"");
  EXPECT_EQ(calls[0].file, ExpectedMail());
  EXPECT_EQ(calls[0].show, SW_SHOWDEFAULT);
  // The log's and the notes' byte-order marks do not reach the clipboard; their texts join.
  EXPECT_EQ(ClipboardText(), u"Product: test\r\nError: the device was lost.\r\n" + ShippedNotes());
}

TEST_F(SupportMail, WithoutLogAndNotesTheClipboardIsEmptiedAndTheMailStillOpens) {
  SetLogPath(nullptr);
  tovrane::files::test::SetProgramFolder(platform::Utf8ToUtf16(home_.path().string()) + u"/");
  OpenClipboard(nullptr);
  EmptyClipboard();
  const HGLOBAL old = GlobalAlloc(GMEM_MOVEABLE, 8);
  std::memcpy(GlobalLock(old), u"old", 8);
  GlobalUnlock(old);
  SetClipboardData(CF_UNICODETEXT, old);
  CloseClipboard();
  SendSupportMail(nullptr);
  EXPECT_EQ(ClipboardText(), u"");
  EXPECT_EQ(platform::test::ShellExecuteCalls().size(), 1u);
}

TEST_F(SupportMail, TheCloseBoxLeavesLikeBackToTheDesktopAndSendsNothing) {
  platform::test::ScriptDialog(134, {platform::test::Close()});
  EXPECT_EQ(ShowEmergencyDialog(), 2);
  EXPECT_TRUE(platform::test::ShellExecuteCalls().empty());
}

TEST_F(SupportMail, ASubjectTooLongToEncodeIsSentAsItIs) {
  nlohmann::json document = *document_;
  const std::string long_subject(700, '&');  // 2,100 places encoded, more than the subject's 1,024
  document["system"][159] = long_subject;
  UseDocument(document);
  SendSupportMail(nullptr);
  const auto calls = platform::test::ShellExecuteCalls();
  ASSERT_EQ(calls.size(), 1u);
  const std::u16string& mail = calls[0].file;
  EXPECT_EQ(mail.rfind(u"mailto:?subject=" + platform::Utf8ToUtf16(long_subject) + u":", 0), 0u);
}

}  // namespace
}  // namespace shell_test
