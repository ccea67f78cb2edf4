// The shell's dialogs as the player sees them: the shipped English document, the program
// folder with its "doc" folder, and the file system of a fresh home.
#pragma once

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <filesystem>
#include <optional>
#include <string>

#include "platform/dialogs/dialogs.h"
#include "platform/kernel/strings.h"
#include "platform/windows/windows.h"
#include "shell/dialogs/shell_dialogs.h"
#include "shell/shell_fixture.h"
#include "tlib/files/file_context.h"
#include "tlib/files/file_names.h"
#include "tlib/language/text_table.h"

namespace shell_test {

// The folder the build ships the program's files into.
inline std::filesystem::path ShippedFolder() { return std::filesystem::path(ZERIN_TEST_OUTPUT).parent_path(); }

inline std::u16string ItemText(HWND dialog, int id) {
  WCHAR text[1024] = {};
  GetDlgItemTextW(dialog, id, text, 1024);
  return text;
}

class ShellDialogs : public ShellTest {
 protected:
  void SetUp() override {
    ShellTest::SetUp();
    tovrane::shell::RegisterShellDialogs();
    platform::test::ClearDialogs();
    document_ = LoadUIDocumentFile(platform::Utf8ToUtf16((ShippedFolder() / "lang_en-US.bin").string()), u"lang_en-US");
    ASSERT_TRUE(document_.has_value());
    UseDocument(*document_);
    tovrane::files::test::SetProgramFolder(platform::Utf8ToUtf16(ShippedFolder().string()) + u"/");
    tovrane::files::test::SetLanguageFolder(u"lang_en-US");
    InitFileSystem(u"HalvicorWorks\\zerin_1", u"");
  }
  void TearDown() override {
    tovrane::files::test::SetProgramFolder(u"");
    tovrane::files::test::SetLanguageFolder(u"");
    INTERNATIONAL::test::RestoreUIDocument();
    INTERNATIONAL::test::ResetTextTables();
    platform::test::ClearDialogs();
    ShellTest::TearDown();
  }
  static void UseDocument(const nlohmann::json& document) {
    INTERNATIONAL::test::OverrideUIDocument(&document);
    INTERNATIONAL::test::ResetTextTables();
  }
  std::optional<nlohmann::json> document_;
};

}  // namespace shell_test
