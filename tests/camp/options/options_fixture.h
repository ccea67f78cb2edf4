// Options menu tests: the command tests' camp with texts for the options, battle options and key
// menus ("T<id>" with help "H<id>", patterns where a text is a format, command names "C<id>"),
// the settings restored after each test, a fresh default key configuration whose file lives in
// the test's home, and helpers that open the options from a command menu.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "app/settings/settings_values.h"
#include "app/shell_state.h"
#include "camp/commands/command_fixture.h"
#include "camp/options/any_config_menu.h"
#include "camp/options/config_menu.h"
#include "camp/options/key_capture.h"
#include "camp/options/key_config.h"
#include "data/config/key_config.h"
#include "device/input/input_state.h"

namespace options_test {

using tovrane::camp::any_config_menu_t;
using tovrane::camp::config_menu_t;
using tovrane::camp::kc_reception_node_t;
using tovrane::camp::kc_targets_menu_t;
using tovrane::camp::key_config_menu_t;
using tovrane::data::KEYCFG;

// Category 0: "T<id>" and "H<id>" for 10-399, with the patterns; category 4: the commands.
inline std::string OptionsTextDocument() {
  const std::vector<std::pair<std::int32_t, std::string>> patterns = {
      {306, "Key for %s"}, {307, "Button for %s"}, {308, "No %s"}, {310, "Reset %s?"}, {311, "%s reset"},
      {199, "%d/%d"},      {200, "%d/%d"}};
  test_support::TaggedDocument doc = test_support::TaggedDocument::Object();
  doc.Key("0").OpenObject();
  for (std::int32_t id = 10; id < 400; ++id) {
    std::string main = "T" + std::to_string(id);
    for (const auto& [pattern_id, pattern] : patterns)
      if (pattern_id == id) main = pattern;
    doc.Key(std::to_string(id)).OpenArray().String(main).String("H" + std::to_string(id)).Close();
  }
  doc.Close();
  doc.Key("4").OpenObject();
  for (const std::int32_t id : {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 50, 51, 52, 53, 54, 55, 56, 57, 100, 101,
                                102, 103, 104, 105, 106, 107, 108, 109}) {
    const std::string number = std::to_string(id);
    doc.Key(number).OpenArray().String("C" + number).String("B" + number);
    if (id == 7) doc.String("").String("").String("").String("Title7");
    doc.Close();
  }
  doc.Close();
  return doc.Bytes();
}

class OptionsTest : public command_test::CommandTest {
 protected:
  void SetUp() override {
    CommandTest::SetUp();
    saved_settings_ = tovrane::Settings();
    saved_pad_ready_ = tovrane::ShellState().pad_ready;
    tovrane::ShellState().pad_ready = false;
    WriteFile("data/btText.dat", OptionsTextDocument());
    tovrane::invalidate_bt_text();
    KEYCFG::instance() = KEYCFG::defaults();
  }
  void TearDown() override {
    // The menus the fixture holds go before the camp's core: a menu hands its panels to the
    // core as it ends.
    targets_.reset();
    commands_menu_.reset();
    KEYCFG::instance() = KEYCFG::defaults();
    tovrane::ShellState().pad_ready = saved_pad_ready_;
    tovrane::Settings() = saved_settings_;
    CommandTest::TearDown();
  }

  // The camp (or the dungeon's camp) with the options command; the options menu opened from it.
  std::shared_ptr<config_menu_t> OpenOptions(std::shared_ptr<tovrane::camp::facilitator_t> facility = nullptr) {
    if (!facility) {
      auto commands = std::make_shared<command_test::fake_commands_t>();
      commands->commands = {{69, true}, {43, true}};
      facility = commands;
    }
    // The menus of a camp before end with it, before the new camp takes its place.
    targets_.reset();
    commands_menu_.reset();
    commands_menu_ = StartCommands(std::move(facility));
    if (!commands_menu_) return nullptr;
    Choose(*commands_menu_, 69);
    sounds_.effects.clear();
    return Newest<config_menu_t>();
  }
  // The keyboard's (or the pad's) command list opened from the options.
  std::shared_ptr<kc_targets_menu_t> OpenCommands(const std::int32_t device) {
    tovrane::ShellState().pad_ready = device != tovrane::camp::kKeyboardDevice;
    const std::shared_ptr<config_menu_t> options = OpenOptions();
    if (!options) return nullptr;
    Choose(*options, config_menu_t::kKeys);
    if (device != tovrane::camp::kKeyboardDevice) {
      const auto devices = Newest<key_config_menu_t>();
      if (!devices) return nullptr;
      Choose(*devices, device);
    }
    sounds_.effects.clear();
    return Newest<kc_targets_menu_t>();
  }
  // The capture node of a command, opened from its command list.
  std::shared_ptr<kc_reception_node_t> OpenCapture(const std::int32_t device, const std::int32_t command) {
    targets_ = OpenCommands(device);
    if (!targets_) return nullptr;
    Choose(*targets_, command);
    sounds_.effects.clear();
    return Newest<kc_reception_node_t>();
  }

  // One capture frame: the keys (or pad buttons) down before and now.
  static void Keys(const std::vector<int>& before, const std::vector<int>& now) {
    tovrane::DIApplication& in = *tovrane::DIApplication::Instance();
    std::fill(std::begin(in.previous_keys), std::end(in.previous_keys), 0);
    std::fill(std::begin(in.keys), std::end(in.keys), 0);
    for (const int k : before) in.previous_keys[k] = 0x80;
    for (const int k : now) in.keys[k] = 0x80;
  }
  static void Buttons(const std::vector<int>& before, const std::vector<int>& now) {
    tovrane::DIApplication& in = *tovrane::DIApplication::Instance();
    std::fill(std::begin(in.previous_pad.joy.rgbButtons), std::end(in.previous_pad.joy.rgbButtons), 0);
    std::fill(std::begin(in.pad.joy.rgbButtons), std::end(in.pad.joy.rgbButtons), 0);
    for (const int b : before) in.previous_pad.joy.rgbButtons[b] = 0x80;
    for (const int b : now) in.pad.joy.rgbButtons[b] = 0x80;
  }
  void Frame(kc_reception_node_t& node) {
    state_ = InputState();
    static_cast<tovrane::inputter::node_t&>(node).input(state_);
  }
  // A decided row of a menu, made with the pointer or not.
  void Decide(tovrane::camp::menu_node_t& menu, const std::int64_t payload, const bool by_pointer) {
    state_ = InputState();
    menu.input(nullptr, any::CAny(payload), state_, by_pointer);
  }

  std::shared_ptr<command_test::command_menu_t> commands_menu_;
  std::shared_ptr<kc_targets_menu_t> targets_;
  tovrane::SettingsRecord saved_settings_;
  bool saved_pad_ready_ = false;
};

}  // namespace options_test
