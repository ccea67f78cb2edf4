// A temporary program folder (with its own per-user folder) for the tests of files, archives and
// the data files read from them: Japanese as the current language, and the archive set emptied
// after each test.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "platform/kernel/debug_output.h"
#include "platform/kernel/strings.h"
#include "support/pak_writer.h"
#include "support/temp_home.h"
#include "tlib/files/archive.h"
#include "tlib/files/file_context.h"
#include "tlib/files/file_names.h"

namespace test_support {

class ProgramFolderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::filesystem::create_directories(program());
    tovrane::files::test::SetProgramFolder(Wide(program().string()) + u"/");
    tovrane::files::test::SetLanguageFolder(u"lang_ja-JP");
    InitFileSystem(u"HalvicorWorks\\zerin_1", u"");
  }
  void TearDown() override {
    tovrane::files::test::ResetArchives();
    tovrane::files::test::SetProgramFolder(u"");
    tovrane::files::test::SetLanguageFolder(u"");
  }

  static std::u16string Wide(const std::string& text) { return platform::Utf8ToUtf16(text); }
  std::filesystem::path program() const { return home_.path() / "program"; }
  std::u16string ProgramW() const { return Wide(program().string()) + u"/"; }
  // relative uses '/' between folders.
  void WriteLoose(const std::string& relative, const std::string& data) const {
    const std::filesystem::path file = program() / relative;
    std::filesystem::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary) << data;
  }
  // Opens an archive built from the writer, waiting for its index.
  BOOL Mount(const PakWriter& writer, const std::string& name = "data.pak") const {
    writer.Write(program() / name);
    return OpenArchive((ProgramW() + Wide(name)).c_str(), nullptr);
  }
  std::u16string Log() const { return capture_.Text(); }

  TempHome home_;
  platform::test::DebugOutputCapture capture_;
};

}  // namespace test_support
