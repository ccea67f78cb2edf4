// The shortcut panel: its fixed lines around the edited slot, the preview line by the command
// under the registration menu's cursor, the panel of another owner, and the display name of a
// shortcut value.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "camp/panels/shortcut_viewer.h"
#include "camp/skills/shortcut_fixture.h"
#include "gui/widget/font_text.h"
#include "data/item/record/item_names.h"
#include "gui/widget/frame_boxes.h"

namespace shortcut_test {
namespace {

using list_test::Text;
using tovrane::camp::shortcut_viewer_t;

// One text of the panel: where it stands, what it says, its colour and horizontal alignment.
struct line_t {
  float x, y;
  std::u16string text;
  std::uint32_t colour;
  std::int32_t align;
  bool operator==(const line_t&) const = default;
};
// Lets a failed comparison print its lines. Each UTF-16 unit is narrowed to one char, so text
// outside ASCII is garbled in the message, while the comparison itself uses the full text. The
// stream goes back to decimal before the alignment, which would otherwise print in hexadecimal.
std::ostream& operator<<(std::ostream& out, const line_t& l) {
  return out << l.x << "," << l.y << " " << std::string(l.text.begin(), l.text.end()) << " " << std::hex << l.colour
             << std::dec << " " << l.align;
}

line_t LineOf(const tovrane::widget::font_text_t& text) {
  return {text.position().x, text.position().y, Text(text.text()), text.color(), text.align().horizontal};
}

class ShortcutPanel : public ShortcutTest {
 protected:
  // The panel's texts in drawing order and how many boxes it draws.
  static std::vector<line_t> Lines(shortcut_viewer_t& panel, int* boxes = nullptr) {
    std::vector<line_t> lines;
    // The children are weak pointers: locking keeps a widget alive while it is read. An expired
    // one gives a null node, which both casts pass on as null, so it is skipped just like a widget
    // of another kind.
    for (const auto& child : panel.root()->children()) {
      const auto node = child.lock();
      if (const auto* text = dynamic_cast<const tovrane::widget::font_text_t*>(node.get())) lines.push_back(LineOf(*text));
      if (boxes && dynamic_cast<const tovrane::widget::balloon_box_t*>(node.get())) ++*boxes;
    }
    return lines;
  }
};

TEST_F(ShortcutPanel, EditingSlotThreeLeavesRowFourToThePreview) {
  StartCamp();
  SetSlot(0, {kFire, 0});
  SetSlot(9, {kGrouped, 0});
  const auto panel = tovrane::camp::make_shortcut_viewer(*camp_, 611.0f, 360.0f, 3, {kTaught, 0});
  int boxes = 0;
  const std::vector<line_t> lines = Lines(*panel, &boxes);
  EXPECT_EQ(boxes, 1);
  constexpr std::uint32_t black = 0xff000000;
  std::vector<line_t> expected{{0, 20, u"Shortcut keys", 0xff3f7f3f, -1}};
  // Slot 3 is the edited one and the loop below skips it, so the empty name at index 3 just keeps
  // the indexes equal to the slots.
  const std::vector<std::u16string> names{u"Fire", u"(none)", u"(none)", u"", u"(none)", u"(none)",
                                          u"(none)", u"(none)", u"(none)", u"Grouped"};
  for (int slot = 0; slot < 10; ++slot) {
    if (slot == 3) continue;
    // Rows are 24 apart, from 44 for slot 0 to 260 for slot 9. The key label is (slot + 1) % 10,
    // so slot 0 reads 1 and slot 9 reads 0.
    const float y = static_cast<float>(slot + 1) * 24.0f + 20.0f;
    expected.push_back({7, y, std::u16string(1, static_cast<char16_t>(u'0' + (slot + 1) % 10)), black, 0});
    expected.push_back({20, y, names[static_cast<std::size_t>(slot)], black, -1});
  }
  EXPECT_EQ(lines, expected);
  EXPECT_EQ(panel->root()->priority(), shortcut_viewer_t::draw_priority);
}

TEST_F(ShortcutPanel, ThePreviewColoursByTheCommand) {
  StartCamp();
  SetSlot(3, {kFire, 0});
  const auto panel = tovrane::camp::make_shortcut_viewer(*camp_, 611.0f, 360.0f, 3, {kTaught, 0});
  const auto preview = [&panel](const std::int32_t command) {
    std::vector<std::shared_ptr<void>> kept;
    // The panel hands its lines over to the callback. They are kept until they have been read, and
    // the cast back from void relies on each of them being a font_text_t.
    panel->preview_slot([&kept](std::shared_ptr<void>&& line) { kept.push_back(std::move(line)); }, command);
    std::vector<line_t> lines;
    for (const auto& line : kept) lines.push_back(LineOf(*std::static_pointer_cast<tovrane::widget::font_text_t>(line)));
    return lines;
  };
  constexpr std::uint32_t orange = 0xffeb9358;
  // Slot 3 is row 4, at 4 * 24 + 20 = 116. Command 78 previews the value being registered and 79
  // an emptied slot, both in orange; command 0 shows what the slot holds now, in black.
  EXPECT_EQ(preview(78), (std::vector<line_t>{{7, 116, u"4", orange, 0}, {20, 116, u"Taught", orange, -1}}));
  EXPECT_EQ(preview(79), (std::vector<line_t>{{7, 116, u"4", orange, 0}, {20, 116, u"(none)", orange, -1}}));
  EXPECT_EQ(preview(0), (std::vector<line_t>{{7, 116, u"4", 0xff000000, 0}, {20, 116, u"Fire", 0xff000000, -1}}));
}

TEST_F(ShortcutPanel, AnotherOwnerShowsOnlyTheBoxAndTitle) {
  StartCamp();
  SetSlot(0, {kFire, 0});
  // Constructed directly, because the factory call used above takes no owner. Slot 0 holds a
  // skill, so a panel that ignored the owner would show its row here.
  const auto panel = tovrane::pre_shared::make<shortcut_viewer_t>(*camp_, 611.0f, 360.0f, 11, 3, shortcut_pair_t{kFire, 0});
  int boxes = 0;
  EXPECT_EQ(Lines(*panel, &boxes), (std::vector<line_t>{{0, 20, u"Shortcut keys", 0xff3f7f3f, -1}}));
  EXPECT_EQ(boxes, 1);
  int previews = 0;
  panel->preview_slot([&previews](std::shared_ptr<void>&&) { ++previews; }, 78);
  EXPECT_EQ(previews, 0);
}

TEST_F(ShortcutPanel, ShortcutNames) {
  StartCamp();
  tovrane::data::item_t raised = Item(kBlade, 2);
  raised.set_level(2);
  Carry({raised, Item(kTonic, 2, 3)});
  const auto name = [](const shortcut_pair_t value) { return Text(tovrane::camp::shortcut_name(value, 10)); };
  const std::u16string carried_blade = Text(tovrane::data::item_long_name(raised));
  EXPECT_NE(carried_blade, u"Blade") << "the carried piece's name shows its level";
  EXPECT_EQ(name({0, 0}), u"(none)");
  // The second number picks the carried piece: 2 finds the raised blade, while 5 matches none and
  // gives the name of a plain one.
  EXPECT_EQ(name({kBlade, 2}), carried_blade);
  EXPECT_EQ(name({kBlade, 5}), Text(tovrane::data::item_long_name(Item(kBlade, 2)))) << "not carried: no level";
  EXPECT_EQ(name({kTonic, 0}), Text(tovrane::data::item_long_name(Carried()[1])));
  EXPECT_EQ(name({kMissing, 0}), u"");
  EXPECT_EQ(name({kFire, 0}), u"Fire");
  EXPECT_EQ(name({list_test::kHerb, 0}), u"Herb") << "an item id outside the item kinds: its category-1 name";
}

}  // namespace
}  // namespace shortcut_test
