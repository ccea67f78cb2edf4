// The links' test frame: the scene's device at 1280 x 720 with the main window active, a sprite
// file "link" (a 40 x 40 picture centred on the sprite's position, the five animations a link
// plays: NORMAL, HOVER_IN, HOVER, HOVER_OUT and DECIDE, the last 0.2 s long, and an empty decide
// animation that ends as it starts, DECIDE_AT_ONCE), helpers that put
// sprites and layers on the scene and link them, and the script engine started on demand.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include <lua.hpp>

#include "device/d3d/shell_globals.h"
#include "platform/kernel/strings.h"
#include "platform/windows/cursor.h"
#include "platform/windows/messages.h"
#include "platform/windows/window.h"
#include "script/engine/script_engine.h"
#include "script/scene/links/links.h"
#include "script/scene/links/stand_touch.h"
#include "script/scene/objects/layer_creators.h"
#include "script/scene/objects/object_list.h"
#include "script/scene/scene_device_fixture.h"
#include "script/state/scene_state.h"
#include "script/state/scene_waits.h"
#include "script/variables/script_variables.h"
#include "support/lua_chunk.h"

namespace link_test {

class LinkTest : public scene_test::SceneDeviceTest {
 protected:
  void SetUp() override {
    SceneDeviceTest::SetUp();
    ASSERT_NO_FATAL_FAILURE(OpenDevice());
    tovrane::script::test::ResetSceneObjects();
    SetActiveWindow(window_);
    Picture("link.png", 40, 40);
    sprite_pack::SpriteFile s;
    s.magic = "SPA4";
    s.textures = {{"link.png", 0}};
    for (std::uint16_t cell = 1; cell <= 5; ++cell) s.parts.push_back({0, cell, 0, 0, 40, 40, -20, -20});
    s.animations = {{"NORMAL", "s100p1"},
                    {"HOVER_IN", "s100p2"},
                    {"HOVER", "s100p3"},
                    {"HOVER_OUT", "s100p2"},
                    {"DECIDE", "s100p4,5"},
                    {"DECIDE_AT_ONCE", ""}};
    Write("link", s);
  }
  void TearDown() override {
    tovrane::script::ShutdownScriptEngine();
    tovrane::script::test::ResetInitOnceFlag();
    tovrane::script::ResetScriptErrorCount();
    tovrane::script::clear_script_vars();
    tovrane::script::clear_links();
    tovrane::script::clear_touch_areas();
    tovrane::script::test::ResetSceneObjects();
    CloseDevice();
    SceneDeviceTest::TearDown();
  }

  // A sprite of the file "link" at (x, y), showing NORMAL with its bounds as drawn.
  static tovrane::script::CSprite* AddSprite(const std::u16string& name, const float x, const float y) {
    tovrane::script::CSprite* sprite = tovrane::script::create_sprite_object(name, u"link");
    EXPECT_NE(sprite, nullptr);
    if (!sprite) return nullptr;
    sprite->position = {x, y};
    sprite->play("NORMAL", 25, 0.0);
    sprite->show_first_frame();
    return sprite;
  }
  // A white layer of w x h whose centre is at (x, y), its pivot in the middle as a picture layer's.
  static tovrane::script::CLayer* AddLayer(const std::u16string& name, const float x, const float y, const float w,
                                           const float h) {
    tovrane::script::CLayer* layer = tovrane::script::create_color_layer(name, 0xFFFFFFFFu, 1, w, h);
    EXPECT_NE(layer, nullptr);
    if (!layer) return nullptr;
    layer->position[0] = layer->rest_x = x;
    layer->position[1] = layer->rest_y = y;
    layer->pivot[0] = w * 0.5f;
    layer->pivot[1] = h * 0.5f;
    return layer;
  }
  // `_setlink` with the five animations of the file "link".
  static void Link(const std::u16string& name, const std::int32_t group) {
    tovrane::script::set_link(name, group, {"NORMAL", "HOVER", "DECIDE", "HOVER_IN", "HOVER_OUT"});
  }
  // A layer link (`_setlink` takes sprites only; a link's sprite may give way to a layer).
  static void LinkLayer(const std::u16string& name, const std::int32_t group) {
    tovrane::script::scene_state().link_list.push_back({name, group, {}});
  }

  void PointerAt(const int x, const int y) const {
    POINT p{x, y};
    ClientToScreen(window_, &p);
    SetCursorPos(p.x, p.y);
  }
  static POINT PointerInClient() {
    POINT p{};
    GetCursorPos(&p);
    ScreenToClient(tovrane::ShellGlobals().MainWindow, &p);
    return p;
  }
  int Send(const UINT message, const WPARAM wparam = 0, const LPARAM lparam = 0) const {
    return tovrane::script::link_input_message(window_, message, wparam, lparam);
  }
  void MoveTo(const int x, const int y) const {
    PointerAt(x, y);
    Send(WM_MOUSEMOVE);
  }
  static tovrane::script::StorySceneState& State() { return tovrane::script::scene_state(); }
  static tovrane::script::SceneWaits& Waits() { return tovrane::script::scene_waits(); }
  std::string LogText() const { return platform::Utf16ToUtf8(Log()); }

  // The engine with the bindings (started on first use) runs `source`; false on a script error.
  static bool RunScript(const std::string& source) {
    if (!tovrane::script::GetScriptState()) tovrane::script::InitScriptEngine();
    return test_support::RunChunk(tovrane::script::GetScriptState(), source);
  }
  // A global of the engine as text ("nil" when absent).
  static std::string Global(const char* name) {
    lua_State* state = tovrane::script::GetScriptState();
    lua_getglobal(state, name);
    std::string value = "nil";
    if (lua_isboolean(state, -1)) value = lua_toboolean(state, -1) ? "true" : "false";
    else if (const char* text = lua_tostring(state, -1)) value = text;
    lua_pop(state, 1);
    return value;
  }
};

}  // namespace link_test
