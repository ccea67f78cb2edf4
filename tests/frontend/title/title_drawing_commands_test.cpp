// The title's script functions of the drawn title: the capture of the drawn items as the layer
// "title", the memory menu of a gallery entry, and the calls of a picture's script.
#include <gtest/gtest.h>

#include "device/d3d/texture.h"
#include "frontend/title/title_fixture.h"
#include "frontend/title/title_memory_menu.h"
#include "gui/framed/framed_menu.h"
#include "script/scene/entry/entry_points.h"
#include "script/scene/objects/object_list.h"
#include "script/scene/objects/scene_objects.h"
#include "support/surface_picture.h"

namespace title_drawing_commands_test {

using namespace tovrane::frontend;

namespace {

// A script of `name` whose labels are `labels` and whose entry records what was called.
std::string RecordingScript(const std::string& name, const std::string& labels) {
  // The list in labels has to begin and end with a comma, as in ",normal,dawn,": a label is looked
  // up with a comma on both sides, so "dawn" is found there and "daw" is not. The last argument of
  // string.find turns Lua patterns off. A jump leaves name and label in the global called, which
  // the tests read back.
  return "function _" + name + "_exist_(label) return string.find('" + labels +
         "', ',' .. label .. ',', 1, true) ~= nil end\n"
         "function _" + name + "_jump_(label) called = '" + name + ":' .. label end\n"
         "function _" + name + "_loop_(label) return nil end\n";
}

class TitleDrawingCommandsTest : public title_test::TitleTest {
 protected:
  void SetUp() override {
    TitleTest::SetUp();
    // The starting value of called lets a test tell that no recording script ran. The script is
    // written before the engine starts.
    WriteScript("_global", "function reload() end function init() end called = 'nothing'\n");
    StartTitleEngine();
    // Names and flag bytes are set directly, without data files. A byte holds one bit per name
    // from the lowest up: 3 is dawn and noon, 5 is one and three without two.
    title_flags().names.assign({"dawn+noon", "dusk", "one+two+three"});
    title_flags().flags = {3, 1, 5};
  }
  void TearDown() override {
    // The menus and their state go before the base TearDown, which destroys the device.
    close_me_menu();
    me_menu_state() = {};
    me_item() = kNoMeItem;
    while (!CMenu::OpenMenus().empty()) delete CMenu::OpenMenus().back();
    TitleTest::TearDown();
  }
};

TEST_F(TitleDrawingCommandsTest, CaptureTitleMakesTheLayerTitleHoldingTheDrawnItems) {
  // The fixture's 16 x 16 device is too small for the pixels read below, so a larger one takes its
  // place.
  tovrane::D3DApplication::Destroy();
  ASSERT_NE(test_support::OpenAppDevice({.width = 128, .height = 72, .depth = D3DFMT_UNKNOWN}), nullptr);
  tovrane::SetClientSize(128, 72);
  create_title_data();
  test_support::PngLayout layout;
  layout.width = layout.height = 8;
  layout.color_type = 0;
  const std::vector<std::uint8_t> png = test_support::MakePng(layout, std::vector<std::uint16_t>(64, 0xC0));
  auto item = std::make_unique<CTitleItem>();
  ASSERT_EQ(tovrane::D3D_CreateTextureFromMemory(png.data(), static_cast<UINT>(png.size()), &item->textures[0],
                                                 D3DFMT_A8R8G8B8),
            S_OK);
  // The 8 x 8 picture is stretched over the left half of the 128 x 72 client area, so column 10
  // lies in the item and column 100 beside it.
  item->src[0] = {0, 0, 8, 8};
  item->rect = {0, 0, 64, 72};
  item->layer = 2;
  title_data()->items.push_back(std::move(item));
  ASSERT_TRUE(Run("CaptureTitle()"));
  const tovrane::script::SceneObject* const entry = tovrane::script::find_layer(u"title");
  ASSERT_NE(entry, nullptr);
  ASSERT_NE(entry->layer->texture, nullptr);
  EXPECT_EQ(entry->priority, 0);
  IDirect3DSurface9* level = nullptr;
  // GetSurfaceLevel hands out a reference of its own, which the Release below gives back.
  ASSERT_EQ(entry->layer->texture->Plain()->GetSurfaceLevel(0, &level), S_OK);
  const test_support::Picture picture = test_support::RenderTargetPicture(tovrane::GetD3DDevice(), level);
  level->Release();
  // The surface may be wider than the client area, so picture.width serves as the row length when
  // indexing pixels.
  ASSERT_GE(picture.width, 128);
  EXPECT_EQ(picture.pixels[10 * picture.width + 10] & 0xFFFFFFu, 0xC0C0C0u) << "the item";
  EXPECT_EQ(picture.pixels[10 * picture.width + 100] & 0xFFFFFFu, 0u) << "beside it";
  tovrane::script::test::ResetSceneObjects();
}

TEST_F(TitleDrawingCommandsTest, CaptureVisualReadsItsNumberOnly) {
  EXPECT_TRUE(Run("CaptureVisual(3)"));
  EXPECT_EQ(tovrane::script::find_layer(u"title"), nullptr);
}

TEST_F(TitleDrawingCommandsTest, MeMenuOpensTheMenuOfAnEntryWithItsLabels) {
  // Eight labels follow the entry's index. The empty second label keeps its line, unselectable, so
  // a line's position still equals the position of its name.
  ASSERT_TRUE(Run("_MeMenu(2, 'One', '', 'Three', '', '', '', '', '')"));
  EXPECT_EQ(me_item(), 2u);
  CMenu* const menu = me_menu_state().menu;
  ASSERT_NE(menu, nullptr);
  ASSERT_EQ(menu->items.size(), 3u);
  EXPECT_EQ(menu->items[0]->text, u"One");
  EXPECT_EQ(menu->items[1]->text, u"");
  EXPECT_EQ(menu->items[1]->flags, framed_menu::kItemUnselectable);
  EXPECT_EQ(menu->items[2]->text, u"Three");
  ASSERT_TRUE(Run("_MeMenu(1, 'Dusk', '', '', '', '', '', '', '')"));
  EXPECT_EQ(me_menu_state().chosen, 0) << "one name: its line at once";
}

TEST_F(TitleDrawingCommandsTest, MeCallCallsTheLabelInTheScriptOfTheChosenName) {
  WriteScript("noon", RecordingScript("noon", ",view,"));
  ASSERT_TRUE(Run("_MeCall(1, 'view')"));
  EXPECT_EQ(Evaluate("called"), "nothing") << "no entry chosen yet";
  ASSERT_TRUE(Run("_MeMenu(0, 'a', 'b', '', '', '', '', '', '')"));
  // The index counts names from 0: in dawn+noon, 2 is past the end and 1 is noon.
  ASSERT_TRUE(Run("_MeCall(2, 'view')"));
  EXPECT_EQ(Evaluate("called"), "nothing") << "no third name";
  ASSERT_TRUE(Run("_MeCall(1, 'view')"));
  EXPECT_EQ(Evaluate("called"), "noon:view");
}

TEST_F(TitleDrawingCommandsTest, CallVisualDoesNothingWithoutTheLabelNormal) {
  WriteScript("title_cg", RecordingScript("title_cg", ",dawn,"));
  WriteScript("start", RecordingScript("start", ",top,"));
  ASSERT_TRUE(tovrane::script::exec_script_label(u"start", "top"));
  // The entry's first name, dawn, is a label of the script, so only the absence of normal can stop
  // the call. The reset drops whatever running the start script recorded.
  ASSERT_TRUE(Run("called = 'nothing' _CallVisual(0, '', '', '')"));
  EXPECT_EQ(Evaluate("called"), "nothing");
}

TEST_F(TitleDrawingCommandsTest, CallVisualCallsTheFirstNameOrFallsBackToNormal) {
  WriteScript("title_cg", RecordingScript("title_cg", ",normal,dawn,"));
  WriteScript("start", RecordingScript("start", ",top,"));
  ASSERT_TRUE(tovrane::script::exec_script_label(u"start", "top")) << "the title runs under the start script";
  ASSERT_TRUE(Run("_CallVisual(0, '', '', '')"));
  EXPECT_EQ(Evaluate("called"), "title_cg:dawn");
  ASSERT_TRUE(Run("_CallVisual(1, '', '', '')"));
  EXPECT_EQ(Evaluate("called"), "title_cg:normal") << "no label dusk";
  // Three entries have the indices 0 to 2, so 3 is the first one outside.
  ASSERT_TRUE(Run("called = 'nothing' _CallVisual(3, '', '', '')"));
  EXPECT_EQ(Evaluate("called"), "nothing") << "past the names";
}

}  // namespace

}  // namespace title_drawing_commands_test
