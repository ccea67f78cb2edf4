// The save and load slot menu: its layout at two screen sizes, its pages and the marks of the
// newest saves, what its slot items show, and copying, moving and deleting slots through it.
#include "frontend/menus/save_load_menu.h"

#include <memory>
#include <string>
#include <vector>

#include "device/fonts/d3d_font.h"
#include "frontend/menus/save_load_layout.h"
#include "frontend/menus/slot_menu_fixture.h"
#include "platform/files/files.h"
#include "platform/kernel/strings.h"
#include "script/save/slot_files.h"

namespace toplevel_test {
namespace {

using namespace tovrane::frontend;
using namespace tovrane::script;
using Strings = std::vector<std::string>;

std::string SlotUtf8(const std::u16string& text) { return platform::Utf16ToUtf8(text); }

// ---- Layout ------------------------------------------------------------------------------------

struct LayoutCase {
  const char* name;
  double scale;
  // The expected measures in pixels. The cases fill them by position, so their order here has to
  // match the numbers listed in each case.
  float item_w, item_h, thumb_w, thumb_h, thumb_x, thumb_y, m, grid_w, grid_h, tab_h, frame_x, frame_y;
  // One expected font size for each text field of a slot item, indexed like field_fonts.
  int fields[kFieldCount];
  int prompt;
};

// These cases need neither a device nor an open menu: the layout is worked out from the input
// structure alone.
class LayoutCases : public ::testing::TestWithParam<LayoutCase> {};

TEST_P(LayoutCases, SizesAndPlacesOfTheMenu) {
  const LayoutCase& c = GetParam();
  layout_input_t input;
  input.scale = c.scale;
  // The screen grows with the scale: 1280 * 1.5 gives the 1920 of the second case.
  input.screen_width = static_cast<float>(1280 * c.scale);
  const save_load_layout_t l = make_save_load_layout(input);
  // The comparisons are exact. That works because the expected values are whole or end in .5,
  // which a float holds without rounding.
  EXPECT_EQ(l.item_w, c.item_w);
  EXPECT_EQ(l.item_h, c.item_h);
  EXPECT_EQ(l.thumb_w, c.thumb_w);
  EXPECT_EQ(l.thumb_h, c.thumb_h);
  EXPECT_EQ(l.thumb_x, c.thumb_x);
  EXPECT_EQ(l.thumb_y, c.thumb_y);
  EXPECT_EQ(l.m, c.m);
  EXPECT_EQ(l.grid_w, c.grid_w);
  EXPECT_EQ(l.grid_h, c.grid_h);
  EXPECT_EQ(l.tab_h, c.tab_h);
  EXPECT_EQ(l.frame_x, c.frame_x);
  EXPECT_EQ(l.frame_y, c.frame_y);
  for (int field = 0; field < kFieldCount; ++field) EXPECT_EQ(l.field_fonts[field], c.fields[field]) << field;
  EXPECT_EQ(l.prompt_font, c.prompt);
}

// The larger case is not simply the smaller one times 1.5: m goes from 8 to 12.5 instead of 12,
// and thumb_h from 94 to 140 instead of 141. Within a case the numbers hang together: the grid is
// two items wide and five high (1350 = 2 * 675, 825 = 5 * 165), and thumb_x is item_w - thumb_w -
// m, 675 - 249 - 12.5 = 413.5.
INSTANTIATE_TEST_SUITE_P(
    Screens, LayoutCases,
    ::testing::Values(LayoutCase{"Scale1_1280x720", 1.0, 450, 110, 166, 94, 276, 8, 8, 900, 550, 30, 255, 85,
                                 {19, 15, 19, 15, 19}, 28},
                      LayoutCase{"Scale1_5_1920x1080", 1.5, 675, 165, 249, 140, 413.5f, 12.5f, 12.5f, 1350, 825, 45,
                                 382, 128, {28, 23, 28, 23, 28}, 41}),
    [](const ::testing::TestParamInfo<LayoutCase>& info) { return std::string(info.param.name); });

TEST(SlotMenuLayout, TheLetterboxOffsetsMoveTheFrameAndTheCaption) {
  layout_input_t input;
  // The offset shifts everything down by 40: the frame from 85 to 125, and the grid, which starts
  // one tab height of 30 below the frame, to 155.
  input.offset_y = 40.0f;
  const save_load_layout_t l = make_save_load_layout(input);
  EXPECT_EQ(l.frame_y, 125.0f);
  EXPECT_EQ(l.grid_y, 155.0f);
  EXPECT_EQ(l.caption_y, 60.0f);
}

TEST(SlotMenuLayout, WithoutAFontAGraphemeCountsTwoUnits) {
  // The widest text counts, not the sum: "Back!" has five characters, so 5 * 2 = 10. The three
  // characters of the next case give 6.
  EXPECT_EQ(measure_text_units(nullptr, {u"Save", u"Load", u"Back!"}), 10.0f);
  EXPECT_EQ(measure_text_units(nullptr, {u"\u30bb\u30fc\u30d6"}), 6.0f);
}

TEST_F(FullHighDefinitionSlotMenuTest, TheMenuTakesTheDevicesScale) {
  const auto menu = Open();
  EXPECT_EQ(menu->layout.s, 1.5f);
  EXPECT_EQ(menu->layout.item_w, 675.0f);
  EXPECT_EQ(menu->layout.frame_y, 128.0f);
  // The grid's cells must have the width of the layout's items, or the slots would be drawn at one
  // size and hit at another.
  EXPECT_EQ(menu->page_menus[0]->GetCellSize()[0], 675.0f);
}

// ---- Pages and the newest saves ------------------------------------------------------------------

TEST_F(SlotMenuTest, WithoutSavesTheMenuOpensOnTheFirstPageAndMarksNothing) {
  const auto menu = Open();
  EXPECT_EQ(menu->current_page, 0);
  // With no save to point at, both marks are -1 and the menu falls back on page 0.
  EXPECT_EQ(menu->newest_slot, -1);
  EXPECT_EQ(menu->newest_auto, -1);
  EXPECT_EQ(View(*menu, 0)->kind, kSlotQuick);
  for (int slot = 1; slot < 10; ++slot) EXPECT_EQ(View(*menu, slot)->kind, kSlotOrdinary) << slot;
  EXPECT_TRUE(menu->page_menus[0]->IsGroupTop()) << "the page of the newest save takes the focus";
  EXPECT_EQ(menu->menu->GetCursor().x, 0) << "and its tab the strip's cursor";
}

TEST_F(SlotMenuTest, TheNewestOrdinarySaveIsNewAndTheQuickSaveKeepsItsOwnMark) {
  // The quick save is given the later time on purpose: if it took part in the comparison, slot 0
  // would win over slot 5.
  SaveWithThumbnail(0, u"Quick", u"Just now", 10);
  SaveWithThumbnail(5, u"Five", u"Before", 0);
  const auto menu = Open();
  EXPECT_EQ(menu->current_page, 0);
  EXPECT_EQ(menu->newest_slot, 5) << "the quick save never counts";
  const slot_view_t* const quick = View(*menu, 0);
  const slot_view_t* const five = View(*menu, 5);
  EXPECT_EQ(quick->kind, kSlotQuick);
  EXPECT_EQ(quick->icon, menu->quick_picture);
  EXPECT_EQ(five->kind, kSlotNew);
  EXPECT_EQ(five->icon, menu->new_picture);
  EXPECT_TRUE(five->fields[kFieldLabel].text.empty()) << "the icon stands for the label";
  EXPECT_EQ(SlotUtf8(five->fields[kFieldTitle].text), "Five");
  // The number shown is one higher than the slot, padded to three digits: slot 5 is "006".
  EXPECT_EQ(SlotUtf8(five->fields[kFieldNumber].text), "006");
}

TEST_F(SlotMenuTest, OnEqualTimesTheLowerSlotIsTheNewest) {
  // The higher slot is written first in both pairs, so the order of writing cannot pass for the
  // rule that the lower slot wins a tie.
  SaveWithThumbnail(34, u"Later slot", nullptr, 3);
  SaveWithThumbnail(12, u"Earlier slot", nullptr, 3);
  SaveWithThumbnail(103, u"Auto three", nullptr, 1);
  SaveWithThumbnail(101, u"Auto one", nullptr, 1);
  const auto menu = Open();
  EXPECT_EQ(menu->newest_slot, 12);
  EXPECT_EQ(menu->newest_auto, 101);
  // The menu opens on the page of the newest save: 12 / 10 gives page 1.
  EXPECT_EQ(menu->current_page, 1);
}

TEST_F(SlotMenuTest, ANewerInterruptSaveOpensTheInterruptPage) {
  SaveWithThumbnail(12, u"Twelve", nullptr, 3);
  // Slot 110 is the first on page 11. Its time 9 is later than the 3 of slot 12, and unlike the
  // quick save it does count as the newest slot.
  SaveWithThumbnail(110, u"Suspended", u"Where we stopped", 9);
  const auto menu = Open();
  EXPECT_EQ(menu->current_page, 11);
  EXPECT_EQ(menu->newest_slot, 110);
  const slot_view_t* const suspended = View(*menu, 110);
  EXPECT_TRUE(suspended->has_data);
  EXPECT_TRUE(suspended->selectable);
  EXPECT_EQ(SlotUtf8(suspended->fields[kFieldTitle].text), "Suspended");
  // The other nine places of the interrupt page have views too, but blank ones: no text, not even
  // a number, no picture, and nothing to choose.
  for (int slot = 111; slot < 120; ++slot) {
    const slot_view_t* const blank = View(*menu, slot);
    ASSERT_NE(blank, nullptr) << slot;
    EXPECT_FALSE(blank->selectable) << slot;
    EXPECT_FALSE(blank->thumbnail) << slot;
    for (const slot_text_t& field : blank->fields) EXPECT_TRUE(field.text.empty()) << slot;
  }
  ASSERT_EQ(menu->menu->GroupCount(), 12);
  EXPECT_EQ(SlotUtf8(menu->menu->GetItem({10, 0})->text), "Auto");
  EXPECT_EQ(SlotUtf8(menu->menu->GetItem({11, 0})->text), "Suspend");
}

TEST_F(SlotMenuTest, TheSaveMenuHasTenPagesAndNoInterruptSlot) {
  const auto menu = Open(save_load_menu_t::kSave);
  EXPECT_EQ(menu->page_count, 10u);
  ASSERT_EQ(menu->menu->GroupCount(), 10);
  EXPECT_EQ(SlotUtf8(menu->menu->GetItem({9, 0})->text), "10");
  EXPECT_EQ(menu->current_page, 0);
  // Asking for a page that does not exist changes nothing and returns the grid of the page still
  // shown.
  EXPECT_EQ(menu->select_page(10), menu->page_menus[0]) << "no page past the tenth";
  menu->select_page(11);
  EXPECT_EQ(menu->current_page, 0);
  // The slot is counted in the map because no view for it is expected at all, not merely an
  // unselectable one.
  EXPECT_EQ(menu->slot_views.count(110), 0u);
  EXPECT_TRUE(View(*menu, 4)->selectable) << "an empty ordinary slot can be saved into";
}

TEST_F(SlotMenuTest, AGivenPageOpensWithTheCommandsInHand) {
  // A page that is asked for overrides the search for the newest save, and the focus starts in the
  // command column instead of the grid.
  const auto menu = Open(save_load_menu_t::kLoad, 7);
  EXPECT_EQ(menu->current_page, 7);
  EXPECT_EQ(menu->last_ordinary_page, 7);
  EXPECT_TRUE(menu->command_menu->IsGroupTop());
  menu->select_page(10);
  // This value is what a switch to the save menu goes back to, so showing the automatic page must
  // not overwrite it.
  EXPECT_EQ(menu->last_ordinary_page, 7) << "the auto page is no ordinary page";
  EXPECT_EQ(menu->menu->GetItem({10, 0})->color_active, kHighlightColour);
  EXPECT_EQ(menu->menu->GetItem({7, 0})->color_active, kPlainColour);
  EXPECT_FALSE(menu->page_menus[7]->visible);
}

TEST_F(SlotMenuTest, ThePagesMadeAgainLeaveTheFocusWhereItWas) {
  const auto from_newest = Open();
  // Held weakly so that the test can tell whether the grid was really replaced; a shared pointer
  // would keep the old one alive.
  const std::weak_ptr<menu2::CMenu2> old_grid = from_newest->page_menus[0];
  // Changing the operation builds the pages anew, since it changes which slots can be chosen. The
  // focus would be lost with the old grid if it were not handed on.
  ASSERT_TRUE(from_newest->set_operation(kOperationCopySource, false, -1));
  EXPECT_TRUE(old_grid.expired()) << "made again";
  ASSERT_TRUE(from_newest->page_menus[0]);
  EXPECT_TRUE(from_newest->page_menus[0]->IsGroupTop()) << "the grid had the focus: the new one has it";
  close_all_toplevel_menus();
  const auto given = Open(save_load_menu_t::kLoad, 2);
  ASSERT_TRUE(given->set_operation(kOperationMoveSource, false, -1));
  EXPECT_TRUE(given->command_menu->IsGroupTop()) << "the command column keeps the focus";
  given->select_page(3);
  EXPECT_TRUE(given->command_menu->IsGroupTop()) << "a page shown for the first time takes no focus";
}

// ---- Slot items --------------------------------------------------------------------------------

TEST_F(SlotMenuTest, AFirstLineTooWideIsCutFromItsEndAndOneThatFitsIsKept) {
  const std::u16string wide = u"The lanterns along the quay went out one after another";
  SaveWithThumbnail(1, u"Long", wide.c_str());
  SaveWithThumbnail(2, u"Short", u"A short line");
  const auto menu = Open();
  const std::u16string cut = View(*menu, 1)->fields[kFieldDescription].text;
  // The cut must be strictly shorter, which also ensures that there is a next character to add in
  // the last width check.
  ASSERT_LT(cut.size(), wide.size());
  EXPECT_EQ(wide.substr(0, cut.size()), cut);
  D3DFont& font = *menu->field_fonts[kFieldDescription];
  // Measures with the menu's own font and its drawing flags, so the width is the one the text
  // takes up when drawn.
  const auto width = [&font](const std::u16string& text) {
    return D3DFont::MeasureSegments(*font.Shared(), nullptr, text.data(), text.data() + text.size(), font.DrawFlags(),
                                    nullptr, font.user_icon)
        .cx;
  };
  const save_load_layout_t& l = menu->layout;
  // What is left for the line: the item's width less the indent, the thumbnail and two margins,
  // rounded to whole pixels. At scale 1 that is 450 - 166 - 16 = 268 less the indent.
  const auto room = static_cast<LONG>(l.item_w - l.description_indent - l.thumb_w - 2 * l.m + 0.5f);
  EXPECT_LE(width(cut), room);
  // Together with the check before it this pins the cut exactly: it fits, and it is the longest
  // beginning that does.
  EXPECT_GT(width(wide.substr(0, cut.size() + 1)), room) << "one character more would not fit";
  EXPECT_EQ(SlotUtf8(View(*menu, 2)->fields[kFieldDescription].text), "A short line");
}

TEST_F(SlotMenuTest, ChoosingACopyDestinationEmptyOrdinarySlotsBecomeSelectable) {
  SaveWithThumbnail(3, u"Three", u"A line");
  SaveWithThumbnail(100, u"Auto", u"A line");
  const auto menu = Open();
  EXPECT_FALSE(View(*menu, 4)->selectable) << "nothing to load";
  EXPECT_EQ(menu->page_menus[0]->GetItem({0, 4})->flags, kRefusedSlotFlags);
  ASSERT_TRUE(menu->set_operation(kOperationCopyDestination, false, 3));
  // The view is looked up again because changing the operation has made the pages, and the slot
  // items with them, anew.
  EXPECT_TRUE(View(*menu, 4)->selectable);
  EXPECT_EQ(menu->page_menus[0]->GetItem({0, 4})->flags, 0u);
  EXPECT_EQ(menu->operation_source, 3);
  EXPECT_EQ(SlotUtf8(menu->prompt), "Choose where to copy it");
  menu->select_page(10);
  EXPECT_TRUE(View(*menu, 100)->has_data);
  EXPECT_FALSE(View(*menu, 100)->selectable) << "an automatic save is no destination";
  // An automatic slot is no destination whether it is used, like 100, or empty, like 101.
  EXPECT_FALSE(View(*menu, 101)->selectable);
}

// One moment shown in different places: the zone is a TZ string, whose sign counts westward, so
// JST-9 is nine hours ahead of UTC and EST5 five hours behind. The locale decides how the date is
// written.
struct DateCase {
  const char* name;
  const char* zone;
  LCID locale;
  const char* date;
};

class SlotDates : public SlotMenuTest, public ::testing::WithParamInterface<DateCase> {};

TEST_P(SlotDates, TheDateFollowsTheZoneAndTheLanguagesLocale) {
  // Zone and locale are set before the menu opens, so that they apply when the slot texts are
  // made.
  UseZone(GetParam().zone, GetParam().locale);
  SaveWithThumbnail(2, u"Two", nullptr);
  const auto menu = Open();
  EXPECT_EQ(SlotUtf8(View(*menu, 2)->fields[kFieldDate].text), GetParam().date);
  EXPECT_TRUE(View(*menu, 3)->fields[kFieldDate].text.empty()) << "an empty slot shows no date";
}

// Both rows are the same instant. 0:04:05 on the 15th in Tokyo is 15:04:05 UTC on the 14th, which
// is 10:04:05 in the morning in New York. The English text has a narrow no-break space before AM,
// and the comparison is exact, so an ordinary space would fail.
INSTANTIATE_TEST_SUITE_P(Zones, SlotDates,
                         ::testing::Values(DateCase{"TokyoInJapanese", "JST-9", 0x0411, "2026/12/15 0:04:05"},
                                           DateCase{"NewYorkInEnglish", "EST5", 0x0409,
                                                    "12/14/26 10:04:05\u202fAM"}),
                         [](const ::testing::TestParamInfo<DateCase>& info) { return std::string(info.param.name); });

// ---- Copy, move and delete ---------------------------------------------------------------------------

struct EditCase {
  const char* name;
  int start;               // the operation before the first choice
  int restore;             // the operation to return to (-1: none, the slots are chosen)
  std::vector<int> slots;  // chosen in turn
  bool seven_used;         // slot 7 holds "Seven" beforehand
  bool copy_fails;
  std::string question;    // "" when none opens
  int answer;
  int operation;           // afterwards
  // The source slot still remembered at the end, or -1 when none is.
  int source;
  // The sounds in order: one for each slot chosen, then one for the answer if a question was
  // asked.
  Strings sounds;
  std::string three, seven;  // the titles the slot items show afterwards
};

class EditCases : public SlotMenuTest, public ::testing::WithParamInterface<EditCase> {};

TEST_P(EditCases, SoundsQuestionsAndTheOperationAfterwards) {
  const EditCase& c = GetParam();
  SaveWithThumbnail(3, u"Three", u"The gate");
  SaveWithThumbnail(105, u"Auto five", u"The quay");
  if (c.seven_used) SaveWithThumbnail(7, u"Seven", u"The lamps");
  const auto menu = Open();
  if (c.restore >= 0) {
    // The Delete key's way: the operation changes without its prompt, and comes back afterwards.
    menu->set_operation(c.restore, false, -1);
    // Set directly, not through set_operation, because that call would also set the prompt and
    // make the pages again.
    menu->operation = c.start;
    menu->prompt.clear();
  } else {
    menu->set_operation(c.start, false, -1);
  }
  // Makes the next file copy fail as if access were denied, so the menu has to cope with a copy
  // that was allowed but did not succeed.
  if (c.copy_fails) platform::test::FailFileCall("CopyFileW", ERROR_ACCESS_DENIED);
  // Setting the operation up is not part of the case, so its sounds are thrown away before the
  // first choice.
  TakeSounds();
  for (const int slot : c.slots) menu->operate_on_slot(slot, c.restore);
  if (c.question.empty()) {
    EXPECT_EQ(Box(), nullptr);
  } else {
    ASSERT_NE(Box(), nullptr);
    EXPECT_EQ(Text(*Box()), c.question);
    EXPECT_EQ(menu->pending_slot, c.slots.back()) << "the slot is marked while the question is open";
    Answer(*Box(), c.answer);
  }
  // The failure is lifted before the results are checked, so it cannot reach the page shown again
  // below or a later test.
  platform::test::ClearFileFailures();
  EXPECT_EQ(menu->operation, c.operation);
  EXPECT_EQ(menu->operation_source, c.source);
  EXPECT_EQ(menu->pending_slot, -1);
  EXPECT_EQ(TakeSounds(), c.sounds);
  // Some cases end with the slot items out of date; showing page 0 again lets the titles reflect
  // the files.
  menu->select_page(0);
  EXPECT_EQ(SlotUtf8(View(*menu, 3)->fields[kFieldTitle].text), c.three);
  EXPECT_EQ(SlotUtf8(View(*menu, 7)->fields[kFieldTitle].text), c.seven);
}

// Questions number the slots from 1 as the items do, so slots 3 and 7 appear as 004 and 008.
const std::string kCopyQuestion = "Copy\n004 \"Three\"\nover 008 \"Seven\"?";
const std::string kDeleteQuestion = "Delete\n004 \"Three\"?";

// In the numbers, 1 chooses a copy's source, 4 its destination, 2 a move's source, 3 deletes and 0
// is no operation. The declined copy runs like this: slot 3 is chosen and 1 becomes 4 with source
// 3; slot 7 is in use, so the question opens; answer 7 is No, so the menu stays at 4 with source 3
// and slot 7 keeps "Seven".
INSTANTIATE_TEST_SUITE_P(
    Editing, EditCases,
    ::testing::Values(
        EditCase{"CopyOntoAnEmptySlotAsksNothing", 1, -1, {3, 7}, false, false, "", 0, 1, -1, {"se001", "se001"},
                 "Three", "Three"},
        EditCase{"CopyOntoAUsedSlotAsksAndNoKeepsChoosingTheDestination", 1, -1, {3, 7}, true, false, kCopyQuestion,
                 7, 4, 3, {"se001", "se001", "se002"}, "Three", "Seven"},
        EditCase{"CopyOntoAUsedSlotAsksAndYesCopies", 1, -1, {3, 7}, true, false, kCopyQuestion, 6, 1, -1,
                 {"se001", "se001", "se001"}, "Three", "Three"},
        EditCase{"MoveSwapsWithoutAQuestion", 2, -1, {3, 7}, true, false, "", 0, 2, -1, {"se001", "se001"}, "Seven",
                 "Three"},
        EditCase{"TheSourceAgainEndsTheOperation", 1, -1, {3, 3}, true, false, "", 0, 0, -1, {"se001", "se002"},
                 "Three", "Seven"},
        EditCase{"AnAutomaticSourceCopies", 1, -1, {105, 7}, false, false, "", 0, 1, -1, {"se001", "se001"}, "Three",
                 "Auto five"},
        EditCase{"AnAutomaticDestinationEndsTheOperation", 1, -1, {3, 105}, true, false, "", 0, 0, -1,
                 {"se001", "se003"}, "Three", "Seven"},
        EditCase{"AnEmptySourceIsRefusedWhenItsDestinationIsChosen", 1, -1, {8, 7}, true, false, "", 0, 4, 8,
                 {"se001", "se003"}, "Three", "Seven"},
        EditCase{"DeleteComesBackToTheRestoreOperationAfterYes", 3, 1, {3}, true, false, kDeleteQuestion, 6, 1, -1,
                 {"se001", "se001"}, "No data", "Seven"},
        EditCase{"DeleteComesBackToTheRestoreOperationAfterNo", 3, 1, {3}, true, false, kDeleteQuestion, 7, 1, -1,
                 {"se001", "se002"}, "Three", "Seven"},
        EditCase{"DeletingAnEmptySlotIsRefused", 3, -1, {8}, true, false, "", 0, 3, -1, {"se003"}, "Three", "Seven"},
        EditCase{"AFailedCopyKeepsTheSourceForAnotherDestination", 1, -1, {3, 7}, false, true, "", 0, 4, 3,
                 {"se001", "se003"}, "Three", "No data"}),
    [](const ::testing::TestParamInfo<EditCase>& info) { return std::string(info.param.name); });

TEST_F(SlotMenuTest, AnAnswerAfterTheMenuWentDoesNothing) {
  SaveWithThumbnail(3, u"Three", u"The gate");
  SaveWithThumbnail(7, u"Seven", u"The lamps");
  auto menu = Open();
  menu->set_operation(kOperationCopySource, false, -1);
  menu->operate_on_slot(3, -1);
  menu->operate_on_slot(7, -1);
  ASSERT_NE(Box(), nullptr);
  // The file itself is compared, since with the menu gone there are no slot items left to read a
  // title from.
  const std::string before = Saves::Read(slot_save_path(7));
  menu->close(false);
  // Closing takes the menu off the stack, and this drops the test's own reference; with either one
  // left, the menu could still be there when the answer comes.
  menu.reset();
  TakeSounds();
  Answer(*Box(), 6);
  EXPECT_EQ(Saves::Read(slot_save_path(7)), before);
  EXPECT_TRUE(TakeSounds().empty());
  EXPECT_FALSE(toplevel_menu_open());
}

TEST_F(SlotMenuTest, WhileASlotIsDraggedChoosingIsRefused) {
  SaveWithThumbnail(3, u"Three", u"The gate");
  const auto menu = Open();
  menu->set_operation(kOperationCopySource, false, -1);
  // Sets the mark of a drag without any pointer input, as the refusal depends on this field alone.
  menu->dragged_slot = 3;
  TakeSounds();
  menu->operate_on_slot(3, -1);
  menu->dragged_slot = -1;
  // Without the drag, choosing slot 3 would have made it the source and moved on to the
  // destination.
  EXPECT_EQ(menu->operation, kOperationCopySource);
  EXPECT_EQ(TakeSounds(), Strings{"se003"});
}

TEST_F(SlotMenuTest, TheLastMenuToGoPutsTheFileNumberBaseBack) {
  // The menus are only constructed, not opened: being alive is what counts, not being on the
  // stack.
  auto first = std::make_shared<recording_slot_menu_t>();
  auto second = std::make_shared<recording_slot_menu_t>(save_load_menu_t::kSave);
  EXPECT_EQ(live_slot_menu_count(), 2);
  // Any value other than 1 will do; it shows whether a menu's end changes the base. With one menu
  // still alive 7 stays, and the last one to go sets it back to 1.
  file_number_base = 7;
  first.reset();
  EXPECT_EQ(file_number_base, 7);
  second.reset();
  EXPECT_EQ(file_number_base, 1);
  EXPECT_EQ(live_slot_menu_count(), 0);
}

}  // namespace
}  // namespace toplevel_test
