// The user icon commands and the menus' default frame through the script module, on the software
// device with pictures in the program's "bmp" folder: the icon loaded from a picture name or a
// full path, kept with its numbers when the picture is missing, released; the "BOOL" box of the
// result (read through the usertype, as no script function reads it); `USERICONINF` copies with
// their field accessors, their errors, and their collection.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include <tolua++.h>

#include "device/d3d/d3d_application.h"
#include "device/d3d/image_bytes.h"
#include "device/d3d/shell_globals.h"
#include "device/d3d/texture.h"
#include "device/fonts/d3d_font.h"
#include "device/fonts/user_icon.h"
#include "gui/framed/framed_menu.h"
#include "gui/menu2/test_controls.h"
#include "platform/kernel/strings.h"
#include "script/bindings/user_icon_commands.h"
#include "script/script_test_fixture.h"
#include "support/app_device.h"
#include "support/picture_files.h"
#include "tlib/files/file_names.h"

namespace user_icon_commands_test {

using tovrane::script::test::LiveUserIconInfos;

namespace {

// Gives each test a small 64 by 64 device, one 64 by 32 picture at "bmp/icons.png" and a running
// engine, and checks at the end that no texture is still referenced.
class UserIconCommandsTest : public script_test::ScriptTest {
 protected:
  void SetUp() override {
    ScriptTest::SetUp();
    platform::test::ResetDirect3DControls();
    // Image bytes kept from an earlier test are dropped and the cache is switched off, so pictures
    // are taken from the files this test writes.
    tovrane::ClearImageBytesCache();
    tovrane::ShellGlobals().EnableImageCache = 0;
    ASSERT_NE(test_support::OpenAppDevice({.width = 64, .height = 64, .depth = D3DFMT_UNKNOWN}), nullptr);
    WritePicture("bmp/icons.png", 64, 32);
    StartEngine();
  }
  void TearDown() override {
    // The order matters: the icon, the menu frames and the engine let go of their textures first,
    // then the name map is checked, and only then is the device destroyed.
    D3DFont::ReleaseUserIcon();
    menu2::test::ResetFramedMenus();
    ResetEngine();
    EXPECT_EQ(tovrane::TextureNameMapSize(), 0u) << "a test left a texture referenced";
    tovrane::D3DApplication::Destroy();
    platform::test::ResetDirect3DControls();
    ScriptTest::TearDown();
  }

  // Writes a single-valued PNG. Colour type 2 is RGB without alpha, so there are three samples for
  // each pixel: a 64 by 32 picture needs 64 * 32 * 3 = 6144.
  void WritePicture(const std::string& relative, const int width, const int height) const {
    test_support::PngLayout layout;
    layout.width = width;
    layout.height = height;
    layout.color_type = 2;
    const std::vector<std::uint16_t> samples(static_cast<std::size_t>(width * height * 3), 200);
    const std::vector<std::uint8_t> png = test_support::MakePng(layout, samples);
    WriteLoose(relative, std::string(png.begin(), png.end()));
  }

  // The value in the "BOOL" box a global holds; -1 when it holds no such box.
  static std::int32_t Boxed(const char* const global) {
    // The type is checked before the pointer is read, since a global may hold nil or another
    // userdata. The -1 keeps "no box" apart from a boxed 0, and the pop leaves the Lua stack as it
    // was found.
    lua_State* const state = tovrane::script::GetScriptState();
    lua_getglobal(state, global);
    tolua_Error error;
    std::int32_t value = -1;
    if (tolua_isusertype(state, -1, "BOOL", 0, &error))
      value = *static_cast<const std::int32_t*>(tolua_tousertype(state, -1, nullptr));
    lua_pop(state, 1);
    return value;
  }
  static std::string Numbers() {
    // All three numbers are read from one copy, passed as the argument i, and joined by spaces, as
    // in "4 2 16".
    return Evaluate("(function(i) return i.div_x .. ' ' .. i.div_y .. ' ' .. i.size end)(_GetUserIconInfo())");
  }
  static std::string PictureFile(const char16_t* const name) {
    return platform::Utf16ToUtf8(CreateFileName(ResourceFileNames, 17, name));
  }
  static std::string Error(const std::string& chunk) {
    std::string error;
    // The chunk is expected to fail; should it succeed, the failure message shows which chunk it
    // was.
    EXPECT_FALSE(Run(chunk, &error)) << chunk;
    return error;
  }
};

TEST_F(UserIconCommandsTest, APictureOfTheBmpFolderIsLoadedAndNamed) {
  ASSERT_TRUE(Run("held = _LoadUserIcon('icons', 4, 2, 16)"));
  EXPECT_EQ(Boxed("held"), 1);
  EXPECT_EQ(Evaluate("_GetUserIconPath()"), PictureFile(u"icons"));
  EXPECT_EQ(Numbers(), "4 2 16");
  ASSERT_NE(device_fonts::GlobalUserIcon().texture, nullptr);
  // The path is taken while the icon is still loaded, because the release in the next chunk
  // empties it.
  const std::string full = Evaluate("_GetUserIconPath()");
  // Lua runs the release first, so _GetUserIconPath() yields an empty text and the load answers a
  // boxed 0.
  ASSERT_TRUE(Run("_ReleaseUserIcon() again = _LoadUserIcon(_GetUserIconPath(), 1, 1, 8)")) << "none: nothing to take";
  EXPECT_EQ(Boxed("again"), 0);
  // The long brackets [[ ]] keep Lua from reading the backslashes of a Windows path as escapes.
  ASSERT_TRUE(Run("again = _LoadUserIcon([[" + full + "]], 1, 1, 8)")) << "a full path as it is";
  EXPECT_EQ(Boxed("again"), 1);
  EXPECT_EQ(Evaluate("_GetUserIconPath()"), full);
  EXPECT_EQ(Numbers(), "1 1 8");
}

TEST_F(UserIconCommandsTest, AMissingPictureKeepsTheNumbersAndAnEmptyPathReleases) {
  // The failed load still replaces the numbers, cut toward zero: 3.9 becomes 3 and -2.9 becomes
  // -2. Nothing of the earlier 4, 2, 16 remains.
  ASSERT_TRUE(Run("_LoadUserIcon('icons', 4, 2, 16) held = _LoadUserIcon('missing', 3.9, -2.9, 7)"));
  EXPECT_EQ(Boxed("held"), 0);
  EXPECT_EQ(device_fonts::GlobalUserIcon().texture, nullptr) << "the old picture is let go";
  EXPECT_EQ(Evaluate("_GetUserIconPath()"), "");
  EXPECT_EQ(Numbers(), "3 -2 7");
  // The 16s given here are also the numbers a release leaves behind, as the _ReleaseUserIcon()
  // case below shows.
  ASSERT_TRUE(Run("_LoadUserIcon('icons', 4, 2, 16) held = _LoadUserIcon('', 16, 16, 16)"));
  EXPECT_EQ(Boxed("held"), 0);
  EXPECT_EQ(Numbers(), "16 16 16");
  EXPECT_EQ(Evaluate("_GetUserIconPath()"), "");
  ASSERT_TRUE(Run("_LoadUserIcon('icons', 4, 2, 16) _ReleaseUserIcon()"));
  EXPECT_EQ(Numbers(), "16 16 16");
  EXPECT_EQ(Evaluate("_GetUserIconPath()"), "");
  // Only the answer is checked: a nil path loads nothing, and numbers that fit no integer must not
  // make the call fail.
  ASSERT_TRUE(Run("held = _LoadUserIcon(nil, 0/0, 1e300, -1e300)"));
  EXPECT_EQ(Boxed("held"), 0);
}

TEST_F(UserIconCommandsTest, TheScriptsCopyTakesNumbersCutTowardZeroAndLeavesTheIconAlone) {
  // The fields are set on a copy. A string that reads as a number is accepted, so '12' stores 12,
  // and 3.9 and -2.9 are cut to 3 and -2.
  ASSERT_TRUE(Run("_LoadUserIcon('icons', 4, 2, 16) local i = _GetUserIconInfo() i.div_x = 3.9 i.div_y = -2.9 "
                  "i.size = '12' copy = i.div_x .. ' ' .. i.div_y .. ' ' .. i.size"));
  EXPECT_EQ(Evaluate("copy"), "3 -2 12");
  // A fresh copy still shows 4 2 16, so writing to the script's copy never reached the loaded
  // icon.
  EXPECT_EQ(Numbers(), "4 2 16");
  // Not-a-number has no integer value; the field ends up holding the smallest 32-bit integer.
  ASSERT_TRUE(Run("local i = _GetUserIconInfo() i.size = 0/0 nan = i.size"));
  EXPECT_EQ(Evaluate("nan"), "-2147483648");
}

TEST_F(UserIconCommandsTest, FieldsRefuseOtherValuesAndOtherSelves) {
  // Unlike '12' above, 'a' cannot be read as a number and is refused. Only the end of the message
  // is compared, which leaves any position in front of it free.
  EXPECT_TRUE(Error("local i = _GetUserIconInfo() i.div_x = 'a'")
                  .ends_with("invalid type in variable assignment.\n     value is 'string'; 'number' expected.\n"));
  EXPECT_TRUE(Error("local i = _GetUserIconInfo() i.size = {}")
                  .ends_with("invalid type in variable assignment.\n     value is 'table'; 'number' expected.\n"));
  // The accessors are fetched from the metatable so that they can be called with a self that
  // ordinary field syntax would never pass.
  const std::string get = "getmetatable(_GetUserIconInfo())['.get']";
  const std::string set = "getmetatable(_GetUserIconInfo())['.set']";
  // _LoadUserIcon returns a "BOOL" box, which is userdata of another type. The lines after it try
  // a plain table, the setter with the same box, and no argument at all.
  EXPECT_TRUE(Error(get + ".div_x(_LoadUserIcon('', 1, 1, 1))").ends_with("invalid 'self' in accessing variable 'div_x'"));
  EXPECT_TRUE(Error(get + ".div_y({})").ends_with("invalid 'self' in accessing variable 'div_y'"));
  EXPECT_TRUE(Error(set + ".size(_LoadUserIcon('', 1, 1, 1), 3)").ends_with("invalid 'self' in accessing variable 'size'"));
  EXPECT_TRUE(Error(get + ".size()").ends_with("invalid 'self' in accessing variable 'size'"));
  // The loads above passed an empty path with the numbers 1, 1, 1, yet 16 is read: an empty path
  // releases the icon and sets its numbers back instead of keeping the given ones.
  EXPECT_EQ(Evaluate(get + ".div_x(_GetUserIconInfo())"), "16") << "its own type is read";
}

TEST_F(UserIconCommandsTest, CollectingACopyDeletesIt) {
  // The counter covers all live copies, so the test compares against its starting value rather
  // than zero.
  const int before = LiveUserIconInfos();
  // The local goes out of scope when the chunk ends, but its copy lives on until a collection
  // runs, hence two copies on the next line.
  ASSERT_TRUE(Run("kept = _GetUserIconInfo() local passing = _GetUserIconInfo()"));
  EXPECT_EQ(LiveUserIconInfos(), before + 2);
  ASSERT_TRUE(Run("collectgarbage('collect')"));
  EXPECT_EQ(LiveUserIconInfos(), before + 1) << "the one a global holds stays";
  // Clearing the global removes the last reference, and the collection in the same chunk can then
  // delete the copy.
  ASSERT_TRUE(Run("kept = nil collectgarbage('collect')"));
  EXPECT_EQ(LiveUserIconInfos(), before);
}

TEST_F(UserIconCommandsTest, TheMenusDefaultFrameIsAPictureSetOfTheBmpFolder) {
  // The name is found as "box.png" (else ".jpg"), and the set's pictures are named after it.
  WritePicture("bmp/box.png", 16, 16);
  // These are box0.png to box4.png, the pictures of the set; box.png above is only what the name
  // is found by.
  for (int i = 0; i < 5; ++i) WritePicture("bmp/box" + std::to_string(i) + ".png", 16, 16);
  ASSERT_TRUE(Run("_SetMenuDefaultFrame('box')"));
  // The default frame shows only in a menu opened after it was set, so one is opened to look at
  // its pictures.
  CMenu* const menu = CMenu::Open(new CMenu, framed_menu::kAutomatic, 20, nullptr, nullptr, 0);
  ASSERT_NE(menu, nullptr);
  for (const auto& picture : menu->pictures) EXPECT_NE(picture, nullptr);
  // The menu goes before TearDown, which counts the textures still referenced.
  delete menu;
  // Neither nil nor a name without a picture may raise an error.
  ASSERT_TRUE(Run("_SetMenuDefaultFrame(nil) _SetMenuDefaultFrame('missing')"));
}

}  // namespace

}  // namespace user_icon_commands_test
