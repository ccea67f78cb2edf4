// The debug overlay: its typed switches under the Application key, and the lines its text
// panel collects from its suppliers.
#include "core/debugdraw/debug_overlay.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "app/typed_text.h"
#include "device/input/input_state.h"
#include "platform/windows/windows.h"

namespace {

// The tests type words into the shared typed-text buffer, run one input pass over the overlay and
// read its switches, or register line sources, draw the text panel and read back what it
// collected. The fixture clears the buffer before and after each test, since it outlives the
// overlay object. This supplier serves a fixed list of lines to the panel.
class lines_supplier_t : public tovrane::debugdraw::supplier_t {
 public:
  explicit lines_supplier_t(std::vector<std::u16string> lines) : lines_(std::move(lines)) {}
  // Null means past the end, while an empty string is still a line: {"", "second"} gives "" at 0,
  // "second" at 1 and null at 2. The pointer stays valid only while the supplier lives.
  const char16_t* text(const std::int32_t index) override {
    return index < static_cast<std::int32_t>(lines_.size()) ? lines_[static_cast<std::size_t>(index)].c_str() : nullptr;
  }

 private:
  std::vector<std::u16string> lines_;
};

class DebugOverlayTest : public ::testing::Test {
 protected:
  void SetUp() override {
    tovrane::ClearTypedText();
    ASSERT_EQ(tovrane::DIApplication::Initialize(), S_OK);
    state_.active = true;
  }
  void TearDown() override {
    tovrane::DIApplication::Release();
    tovrane::ClearTypedText();
  }

  static void Type(const std::string& text) {
    for (const char c : text) tovrane::AppendTypedText(c);
  }
  // Writes the key table directly, so Initialize must have run. The high bit 0x80 means down, and
  // the key stays held until the next call.
  static void HoldApplicationKey(const bool held) { tovrane::DIApplication::Instance()->keys[VK_APPS] = held ? 0x80 : 0; }
  void Input() { debug_.implement()->input(state_); }
  const tovrane::debugdraw::text_draw_t& Panel() const { return *debug_.implement()->text; }
  // The draw call makes the panel gather its lines; copying them keeps the result independent of
  // the panel's pointers.
  std::vector<std::u16string> DrawnLines() {
    debug_.implement()->text->draw(tovrane::draw::state_t{});
    std::vector<std::u16string> lines;
    for (const char16_t* line : Panel().lines()) lines.emplace_back(line);
    return lines;
  }

  // Both containers stand before debug_ because members are constructed in declaration order and
  // debug_ takes them in its constructor.
  std::shared_ptr<tovrane::draw::container_t> draw_list_ = std::make_shared<tovrane::draw::container_t>();
  tovrane::inputter::container_t input_list_;
  tovrane::debugdraw::debug_t debug_{draw_list_, input_list_};
  tovrane::inputter::state_t state_;
};

TEST_F(DebugOverlayTest, CapitalDebugdrawWithTheKeyHeldTogglesTheOverlay) {
  EXPECT_FALSE(Panel().shown);
  EXPECT_FALSE(draw_list_->has_live());
  HoldApplicationKey(true);
  Type("DEBUGDRAW");
  Input();
  EXPECT_TRUE(debug_.implement()->visible);
  EXPECT_TRUE(Panel().shown);
  EXPECT_TRUE(draw_list_->has_live());
  EXPECT_TRUE(tovrane::TypedText().empty());
  EXPECT_TRUE(debug_.is_text_shown());
  Type("debugdraw");
  Input();
  EXPECT_FALSE(Panel().shown);
  EXPECT_FALSE(draw_list_->has_live());
}

// The first pass lacks only the key and leaves the word in the buffer, so the second has word and
// key and fails only on the inactive state.
TEST_F(DebugOverlayTest, WithoutTheKeyNothingHappensAndTheTextStays) {
  Type("debugdraw");
  Input();
  EXPECT_FALSE(debug_.implement()->visible);
  EXPECT_EQ(tovrane::TypedText(), "debugdraw");
  HoldApplicationKey(true);
  state_.active = false;
  Input();
  EXPECT_FALSE(debug_.implement()->visible);
}

TEST_F(DebugOverlayTest, TheTextPanelSwitchIsIgnoredWhileHidden) {
  HoldApplicationKey(true);
  Type("tvisible");
  Input();
  EXPECT_TRUE(Panel().own_visible);
  EXPECT_EQ(tovrane::TypedText(), "tvisible");
  // The ignored word is still in the buffer, so it is removed before the next one is typed.
  tovrane::ClearTypedText();
  Type("debugdraw");
  Input();
  Type("tvisible");
  Input();
  EXPECT_FALSE(Panel().own_visible);
  EXPECT_FALSE(Panel().shown);
  EXPECT_TRUE(tovrane::TypedText().empty());
  EXPECT_FALSE(debug_.is_text_shown());
}

TEST_F(DebugOverlayTest, TwoSuppliersWithTwoAndOneLinesGiveThreeLinesFirstSuppliersFirst) {
  const auto first = std::make_shared<lines_supplier_t>(std::vector<std::u16string>{u"a0", u"a1"});
  const auto second = std::make_shared<lines_supplier_t>(std::vector<std::u16string>{u"b0"});
  debug_.add_supplier(first);
  debug_.add_supplier(second);
  EXPECT_EQ(DrawnLines(), (std::vector<std::u16string>{u"a0", u"a1", u"b0"}));
}

TEST_F(DebugOverlayTest, AnEmptyLineIsSkippedAndAReleasedHandleTakesItsLineAway) {
  const auto gappy = std::make_shared<lines_supplier_t>(std::vector<std::u16string>{u"", u"second"});
  debug_.add_supplier(gappy);
  std::shared_ptr<void> pushed = debug_.raw_push([](tovrane::wstring_t& text) { text = tovrane::wstring_t(u"pushed"); });
  // An empty callback still yields a handle, but adds no line.
  const std::shared_ptr<void> nothing = debug_.raw_push({});
  EXPECT_NE(nothing, nullptr);
  EXPECT_EQ(DrawnLines(), (std::vector<std::u16string>{u"second", u"pushed"}));
  // The handle owns the registration, so dropping it removes the line from the next draw.
  pushed.reset();
  EXPECT_EQ(DrawnLines(), (std::vector<std::u16string>{u"second"}));
}

}  // namespace
