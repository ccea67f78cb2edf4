// The battle's script queue over a real Lua state: the owner script below the test scripts,
// calls whose script does not start skipped in the same pass, the token that keeps the scene,
// and the after function once the scene is back in focus.
#include "core/services/script_queue.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/lua/story_engine.h"
#include "core/scene/scene_fixture.h"
#include "tlib/files/file_names.h"

namespace {

std::vector<std::u16string> g_started;

// A battle's core with its script queue.
class battle_core_t : public tovrane::core::stepping::core_t {
 public:
  explicit battle_core_t(const std::weak_ptr<battle_core_t>& self)
      : tovrane::core::stepping::core_t(self, nullptr, &queue), queue(*this) {}
  tovrane::core::script_queue_t queue;
};

class ScriptQueueTest : public SceneTest {
 protected:
  void SetUp() override {
    SceneTest::SetUp();
    InitFileSystem(u"HalvicorWorks\\zerin_1", u"");
    state_ = luaL_newstate();
    ASSERT_EQ(luaL_dostring(state_, "function present() end"), 0);
    g_started.clear();
    auto& engine = tovrane::story::story_engine();
    engine.state = state_;
    engine.script_stack = [] {
      return std::vector<std::u16string>{u"script\\start.scb", u"script\\camp.scb", u"script\\Battle_Test.scb"};
    };
    // A label starts when the state has a global function of that name.
    engine.call_script_label = [](const std::u16string& script, const std::u16string& label) {
      lua_State* const state = tovrane::story::story_engine().state;
      lua_getfield(state, LUA_GLOBALSINDEX, std::string(label.begin(), label.end()).c_str());
      const bool found = lua_isfunction(state, -1);
      lua_pop(state, 1);
      if (found) g_started.push_back(script + u":" + label);
      return found;
    };
  }
  void TearDown() override {
    core_.reset();
    tovrane::story::story_engine() = {};
    lua_close(state_);
    SceneTest::TearDown();
  }

  lua_State* state_ = nullptr;
  test_process_t process_{"Battle"};
  std::shared_ptr<battle_core_t> core_;
};

TEST_F(ScriptQueueTest, TheOwnerIsTheNextScriptBelowTheTestScripts) {
  core_ = tovrane::pre_shared::make<battle_core_t>();
  const std::u16string& owner = core_->queue.owner_script();
  ASSERT_GE(owner.size(), 8u);
  EXPECT_EQ(owner.substr(owner.size() - 8), u"camp.scb");
}

TEST_F(ScriptQueueTest, ACallWhoseLabelIsMissingIsSkippedAndTheNextTriedInTheSamePass) {
  core_ = tovrane::pre_shared::make<battle_core_t>();
  int afters = 0;
  core_->queue.add_call({u"", u"missing", nullptr, [&afters] { afters += 100; }});
  core_->queue.add_call({u"story", u"present", nullptr, [&afters] { ++afters; }});
  const auto recorder = Record(*core_);
  core_->advance(&process_, false, 0.01);
  ASSERT_EQ(g_started.size(), 1u);
  EXPECT_EQ(g_started[0], u"story:present");
  EXPECT_TRUE(core_->queue.running());
  EXPECT_EQ(core_->queue.pending(), 0u);
  EXPECT_FALSE(recorder->steps.front().focused);  // the started script took the focus
  {
    const test_process_t script("Script");  // the started script's scene stands above the battle
    EXPECT_TRUE(core_->draw(&process_));    // the token keeps the battle alive
  }
  EXPECT_FALSE(core_->draw(&process_));  // on top again: the token goes
  core_->advance(&process_, false, 0.01);
  EXPECT_EQ(afters, 1);  // the skipped call's after function was replaced, never called
}

TEST_F(ScriptQueueTest, WithoutAStoryEngineTheStackIsEmptyAndNothingStarts) {
  tovrane::story::story_engine() = {};
  core_ = tovrane::pre_shared::make<battle_core_t>();
  EXPECT_TRUE(core_->queue.owner_script().empty());
  core_->queue.add_call({u"", u"present", nullptr, nullptr});
  core_->advance(&process_, false, 0.01);
  EXPECT_FALSE(core_->queue.running());
  tovrane::story::story_engine().state = state_;  // the destructor's collection has a state again
}

TEST_F(ScriptQueueTest, AQueueThatOutlivesItsLuaStateCollectsOnTheNewOne) {
  core_ = tovrane::pre_shared::make<battle_core_t>();
  lua_close(state_);  // the script engine starts again under the live battle
  state_ = luaL_newstate();
  luaL_openlibs(state_);
  tovrane::story::story_engine().state = state_;
  ASSERT_EQ(luaL_dostring(state_, "collectgarbage('stop')\n"
                                  "collected = false\n"
                                  "local probe = newproxy(true)\n"
                                  "getmetatable(probe).__gc = function() collected = true end\n"
                                  "probe = nil"),
            0);
  core_.reset();  // the queue's collection runs on the state of now
  lua_getfield(state_, LUA_GLOBALSINDEX, "collected");
  EXPECT_TRUE(lua_toboolean(state_, -1));
  lua_pop(state_, 1);
}

}  // namespace
