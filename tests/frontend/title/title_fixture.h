// The title tests' world: a program folder with the title's data files written by the title data
// writer, a per-user folder for the flag file, a story engine whose state opens the title's
// functions, and the software device for the items' pictures. The title's states start empty and
// are emptied again after each test.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "app/shell_state.h"
#include "device/d3d/d3d_application.h"
#include "device/d3d/shell_globals.h"
#include "device/d3d/texture.h"
#include "frontend/title/title_flags.h"
#include "frontend/title/title_install.h"
#include "frontend/title/title_items.h"
#include "frontend/title/title_pages.h"
#include "platform/files/paths.h"
#include "platform/kernel/strings.h"
#include "script/bindings/script_module.h"
#include "script/scene/scene_hooks.h"
#include "script/script_test_fixture.h"
#include "support/app_device.h"
#include "support/picture_files.h"
#include "title_data/title_writer.h"
#include "tlib/files/file_names.h"

namespace title_test {

class TitleTest : public script_test::ScriptTest {
 protected:
  void SetUp() override {
    ScriptTest::SetUp();
    ResetTitle();
    tovrane::ShellGlobals().EnableImageCache = 0;
    ASSERT_NE(test_support::OpenAppDevice({.width = 16, .height = 16, .depth = D3DFMT_UNKNOWN}), nullptr);
    tovrane::SetClientSize(1280, 720);
  }
  void TearDown() override {
    ResetTitle();
    EXPECT_EQ(tovrane::TextureNameMapSize(), 0u) << "an item kept its texture";
    tovrane::D3DApplication::Destroy();
    tovrane::ShellGlobals() = {};
    tovrane::ShellState() = {};
    ScriptTest::TearDown();
  }
  static void ResetTitle() {
    tovrane::frontend::release_title_data();
    tovrane::frontend::title_flags() = {};
    tovrane::frontend::title_pages() = {};
    tovrane::script::test::ClearBindingFamilies();
    tovrane::script::scene_hooks().set_me_flag = nullptr;
  }

  // Starts the engine with the title installed, as the game starts it.
  lua_State* StartTitleEngine() {
    tovrane::frontend::install_title();
    return StartEngine();
  }

  // data\<name>.dat below the program folder, and its path as the game builds it.
  void WriteData(const std::string& name, const std::vector<std::uint8_t>& bytes) const {
    WriteLoose("data/" + name + ".dat", std::string(bytes.begin(), bytes.end()));
  }
  static std::u16string DataPath(const std::string& name) {
    return platform::ToU16(CreateFileName(ResourceFileNames, 4, platform::Utf8ToUtf16(name).c_str()));
  }
  // bmp\title\<name>.png: a width x height grey picture.
  void WritePicture(const std::string& name, const int width, const int height) const {
    test_support::PngLayout layout;
    layout.width = width;
    layout.height = height;
    layout.color_type = 0;
    const std::vector<std::uint8_t> png =
        test_support::MakePng(layout, std::vector<std::uint16_t>(static_cast<std::size_t>(width * height), 0x80));
    WriteLoose("bmp/title/" + name + ".png", std::string(png.begin(), png.end()));
  }

  // The flag file of number 990, as the scripts load it.
  static std::u16string FlagFilePath() { return platform::ToU16(CreateUserFileName(UserFileNames, 1, 990)); }
  static std::vector<std::uint8_t> ReadFlagFile() {
    std::ifstream in(platform::HostPath(FlagFilePath()), std::ios::binary);
    return std::vector<std::uint8_t>(std::istreambuf_iterator<char>(in), {});
  }
  static void StoreFlagFile(const std::vector<std::uint8_t>& bytes) {
    const std::filesystem::path path(platform::HostPath(FlagFilePath()));
    std::filesystem::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                                static_cast<std::streamsize>(bytes.size()));
  }
  static bool FlagFileExists() { return std::filesystem::exists(platform::HostPath(FlagFilePath())); }
};

// The title's functions as the scripts call them: three name entries (the last of placeholders
// only) and a scramble code written as data files, and the engine started with the title.
class TitleScriptTest : public TitleTest {
 protected:
  void SetUp() override {
    TitleTest::SetUp();
    WriteData("names", title_writer::WriteNameData({"alpha", "beta+gamma", "*a+*b"}));
    WriteData("code", title_writer::WriteScrambleCode(0x2545F491u));
    StartTitleEngine();
  }
  // The names and the code loaded, then the flags of file 990.
  void LoadFlags() {
    ASSERT_EQ(Evaluate("LoadTitleScranbleData('code') and LoadTitleNameData('names') and LoadTitleFlagData(990)"),
              "true");
  }
};

}  // namespace title_test
