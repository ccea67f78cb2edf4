// Scene cores in tests: a shown main window (active), the input object, a device at a chosen
// size when a test draws, test processes on the process stack, and nodes that record the
// steps they see.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/process/process.h"
#include "core/core_device_fixture.h"
#include "core/node/pre_shared.h"
#include "core/scene/core.h"
#include "device/input/input_state.h"
#include "platform/windows/windows.h"
#include "support/test_window.h"

// A process that counts its draws and can run a test's code while it draws.
class test_process_t : public tovrane::CProcess {
 public:
  explicit test_process_t(const char* name) : CProcess(name) {}
  int draw() override {
    ++draws;
    if (on_draw) on_draw();
    return 1;
  }
  int draws = 0;
  std::function<void()> on_draw;
};

// An advance node that keeps every state it is given and may run a test's code each time.
class step_recorder_t : public tovrane::advancer::node_t {
 public:
  explicit step_recorder_t(const std::int32_t priority = 0) : node_t(priority) {}
  void advance(const tovrane::advancer::state_t& state) override {
    steps.push_back(state);
    if (on_advance) on_advance(state);
  }
  std::vector<tovrane::advancer::state_t> steps;
  std::function<void(const tovrane::advancer::state_t&)> on_advance;
};

class SceneTest : public CoreDeviceTest {
 protected:
  void SetUp() override {
    CoreDeviceTest::SetUp();
    platform::test::DestroyAllWindows();
    platform::test::ResetThreadQueue();
    main_window_ = test_support::CreateShownTestWindow(u"SceneTest", 320, 200);
    tovrane::ShellGlobals().MainWindow = main_window_;
    ASSERT_EQ(tovrane::DIApplication::Initialize(), S_OK);
  }
  void TearDown() override {
    tovrane::DIApplication::Release();
    platform::test::DestroyAllWindows();
    platform::test::ResetThreadQueue();
    CoreDeviceTest::TearDown();
  }

  static std::shared_ptr<tovrane::core::core_t> MakeCore() {
    return tovrane::pre_shared::make<tovrane::core::core_t>();
  }
  std::shared_ptr<step_recorder_t> Record(tovrane::core::core_t& core) {
    auto recorder = std::make_shared<step_recorder_t>();
    core.advance_list().add(recorder);
    return recorder;
  }
  // A new input snapshot, as the frame loop's poll makes.
  static void NewSnapshot() { tovrane::DIApplication::Instance()->Poll(7); }

  HWND main_window_ = nullptr;
};
