// The guide's texts for the HUD's tests: battle texts of the guide commands 317-331 with their
// column variants (label, keyboard, DirectInput pad, XInput pad) and the key configuration's
// defaults with the pad buttons the tests bind, over a program folder with the input object.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "data/config/key_config.h"
#include "data/text/bt_text.h"
#include "support/input_object.h"
#include "support/tagged_document.h"

namespace guide_texts_fixture {

// Label "L<c>", keyboard "K<c>", pads "D<c>" and "X<c>"; 318 and 320 are the texts T(318)
// "Move" and T(320) "Turn"; 323 has a keyboard text with three alternatives.
inline std::string GuideTextBytes() {
  test_support::TaggedDocument text = test_support::TaggedDocument::Object();
  text.Key("0").OpenObject();
  for (int command = 317; command <= 331; ++command) {
    const std::string c = std::to_string(command);
    text.Key(c).OpenArray();
    text.String(command == 318 ? "Move" : command == 320 ? "Turn" : "L" + c);
    text.String(command == 323 ? "A / B / C" : "K" + c);
    text.String("D" + c);
    text.String("X" + c);
    text.Close();
  }
  text.Close();
  return text.Bytes();
}

class GuideTextTest : public test_support::InputObjectTest {
 protected:
  void SetUp() override {
    InputObjectTest::SetUp();
    WriteLoose("data/btText.dat", GuideTextBytes());
    tovrane::invalidate_bt_text();
    Config() = tovrane::data::KEYCFG::defaults();
    // Pad buttons (numbers from 0; named "1", "2", ... on the DirectInput pad).
    Config().group_a(0).set_pad_button(0);  // command 1
    Config().group_a(1).set_pad_button(1);  // command 2
    Config().group_a(2).set_pad_button(2);  // command 3
    Config().group_a(3).set_pad_button(3);  // command 4
    Config().group_a(4).set_pad_button(4);  // command 5
  }
  void TearDown() override {
    Config() = tovrane::data::KEYCFG::defaults();
    tovrane::invalidate_bt_text();
    InputObjectTest::TearDown();
  }
  static tovrane::data::KEYCFG& Config() { return tovrane::data::KEYCFG::instance(); }
  // The keyboard keys of the directions 50-53.
  static void Directions(const int d50, const int d51, const int d52, const int d53) {
    Config().direction_keys[0] = static_cast<std::uint8_t>(d50);
    Config().direction_keys[1] = static_cast<std::uint8_t>(d51);
    Config().direction_keys[2] = static_cast<std::uint8_t>(d52);
    Config().direction_keys[3] = static_cast<std::uint8_t>(d53);
  }
};

}  // namespace guide_texts_fixture
