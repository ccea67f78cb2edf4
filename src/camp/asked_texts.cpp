// The battle texts the camp asks for. Category 0 holds the interface texts by id, category 1 the
// names (read by game id, so the content test walks the shipped tables for those), category 3 the
// names of the three sources and category 4 the key configuration's commands. A command reads its
// help as variant 1 and its refusal as variant 3.
#include "camp/asked_texts.h"

#include <iterator>

namespace tovrane::camp {
namespace {

// Meanings several screens share.
constexpr std::string_view kCampMeaningClose = "Close: the row or command that closes a menu";
// Stands in the row for text 4, which is read as one variant and takes no arguments. Like the
// other shared meanings it is a view of a string literal, so the characters live as long as the
// program and a table row can hold the view without owning anything.
constexpr std::string_view kCampMeaningArrow = "the arrow between a value and the value after a change";
// Describes text 17. This is a placeholder with no arguments, so it cannot carry the hidden value
// itself; a text that shows a number has an "i" in its row instead, as text 289 does.
constexpr std::string_view kCampMeaningHidden = "what stands for a value that is not shown";
// Describes text 114, the same id the youriki menu names kMoneyNotice, so one wording serves the
// trade lists and the rank purchase. Changing what text 114 says changes it in both places.
constexpr std::string_view kCampMeaningMoneyShort = "the money is short of the price";
// Describes text 131, which sits with the paged list texts. It is separate from texts that report
// an empty place for one purpose, such as 184 for the delivery box and 132 for a party without
// allies.
constexpr std::string_view kCampMeaningEmptyRow = "the row of an empty list";
// Describes text 150 of the level balloons. The row has no argument letters, so the text holds the
// word alone and the number has to be joined to it by the code that shows it. Text 288 is the full
// word and has a meaning of its own.
constexpr std::string_view kCampMeaningLevelPrefix = "the short word before a level number";
// Covers the range 293 to 296 of the status panel. Both ends count, so 296 - 293 + 1 gives four
// ids, one for each name in the brackets. A range that is shortened or extended no longer agrees
// with this wording.
constexpr std::string_view kCampMeaningStatNames = "the four status values' names (Life, Strength, Guard, Agility)";
// Describes text 149, the heading among the ally texts. The amount panels have their own youkon
// label, text 151, with a separate meaning, so the two can be worded differently.
constexpr std::string_view kCampMeaningYoukonPoints = "the youkon points' heading";
// Describes text 163, which the youriki menu uses as the caption of its list (kCaption). The
// list's title is another text, 61, and that one is read as a command with four variants, while
// this heading has a single variant.
constexpr std::string_view kCampMeaningYourikiHeading = "the youriki heading";
// Describes text 288 of the status panel. The ally panels do not use it for their level: they have
// text 201 as the label and text 202 for the current level, each with its own row.
constexpr std::string_view kCampMeaningLevelWord = "the word Level";
// Shared by two rows, 204 to 207 and 205 to 207. The second range lies wholly inside the first:
// the distribution grid asks for three of the four names and leaves out 204. Using one constant
// keeps both rows from giving the same id two different meanings.
constexpr std::string_view kCampMeaningAllyStats = "an ally's four status values' names (Life to Agility)";
// Describes text 202. Its row asks for four variants because variants count from 0: variant 3, the
// record's column, is the fourth, and a count of 3 would stop at variant 2 and leave it out.
constexpr std::string_view kCampMeaningCurrentLevel = "an ally's current level (variant 3: the record's column)";
// Describes text 139, whose row has the argument letter "W": the text is a pattern that receives
// one string, the reading. The brackets belong to the text, so the code that fills it in supplies
// the reading without them.
constexpr std::string_view kCampMeaningReadingFormat = "a name's reading in brackets after the name";

// Each row gives the category, the first and last id, the number of variants, the argument letters
// and the meaning. Both ids are included, so {4, 1, 14, 2} covers fourteen commands with variants
// 0 and 1, name and help. In the letters "i" stands for a number and "W" for a string, in the
// order the text receives them: "iiWi" of text 211 is total, bonus, sign and base value. Rows are
// grouped by screen, not sorted by id, and ranges may overlap. When code passes other arguments or
// reads a higher variant, its row has to change too.
constexpr asked_text_t kCampAskedTexts[] = {
    // The facilities' commands (facilities/*.cpp, commands/command_menu.cpp).
    {0, 34, 34, 4, nullptr, "the camp's belongings command"},
    {0, 35, 35, 4, nullptr, "a facility's belongings command"},
    {0, 36, 36, 4, nullptr, "the command for what lies at the player's feet"},
    {0, 37, 37, 4, nullptr, "the skills command and the skill list's title"},
    {0, 38, 38, 4, nullptr, "the devil arts command and the devil list's title"},
    {0, 40, 41, 4, nullptr, "the load and save commands"},
    {0, 42, 42, 4, nullptr, "the suspend command"},
    {0, 43, 43, 4, nullptr, kCampMeaningClose},
    {0, 44, 44, 4, nullptr, "the refine command and the refine list's title"},
    {0, 45, 45, 4, nullptr, "the buy command and the shop goods list's title"},
    {0, 46, 46, 4, nullptr, "the sell command and the sale list's title"},
    {0, 47, 48, 4, nullptr, "the entrust and withdraw commands and their lists' titles"},
    {0, 49, 49, 4, nullptr, "the deliveries command and the delivery list's title"},
    {0, 50, 50, 4, nullptr, "the shortcuts command and the shortcut list's title"},
    {0, 53, 53, 4, nullptr, "the exchange command and the exchange list's title"},
    {0, 54, 54, 4, nullptr, "the build-up command and the build-up list's title"},
    {0, 56, 56, 4, nullptr, "the youkon command and the youkon list's title"},
    {0, 60, 60, 4, nullptr, "the repositioning command and its list's title"},
    {0, 61, 61, 4, nullptr, "the youriki command, its list's title and the skill balloon's heading"},
    {0, 69, 69, 4, nullptr, "the options command and the options menu's caption"},
    {0, 75, 75, 4, nullptr, "the records command and the record menu's caption"},
    {0, 31, 31, 1, nullptr, "the question before the journey is suspended"},
    {0, 32, 32, 1, nullptr, "the suspend question's yes answer"},
    {0, 33, 33, 1, nullptr, "the notice after the journey was suspended"},
    // A decided item's actions (items/belongings.cpp, commands/lower_menu.cpp).
    {0, 83, 83, 4, nullptr, "the use action"},
    {0, 84, 84, 4, nullptr, "the equip action"},
    {0, 85, 85, 4, nullptr, "the take-off action"},
    {0, 86, 88, 4, nullptr, "the three throwing actions"},
    {0, 89, 89, 4, nullptr, "the put-down action"},
    {0, 90, 90, 4, nullptr, "the pick-up action"},
    {0, 91, 91, 4, nullptr, "the swap action"},
    {0, 97, 97, 4, nullptr, "the action on a trap underfoot"},
    // Options (options/*.cpp).
    {0, 63, 63, 2, nullptr, "the keys row and the key configuration's caption"},
    {0, 64, 65, 2, nullptr, "the keyboard and pad rows of the key configuration"},
    {0, 66, 66, 2, nullptr, "the key capture's clear result"},
    {0, 67, 67, 2, nullptr, "the default keys row"},
    {0, 68, 68, 2, nullptr, "the battle options row and caption"},
    {0, 70, 72, 1, nullptr, "the battle options' skip, texts and exclamation rows"},
    {0, 74, 74, 2, nullptr, "the operation guide row"},
    {0, 82, 82, 2, nullptr, "the system menu row"},
    {0, 178, 178, 1, nullptr, "the sort order's heading"},
    {0, 15, 15, 1, nullptr, "a command with no key bound"},
    {0, 306, 307, 1, "W", "the key capture's caption for the keyboard and for the pad, with the command"},
    {0, 308, 308, 1, "W", "the notice of a key that cannot be bound, with the key"},
    {0, 310, 310, 1, "W", "the question before the default keys come back, with the device"},
    {0, 311, 311, 1, "W", "the notice after the default keys came back, with the device"},
    {0, 312, 313, 1, nullptr, "the key capture's cancel and clear rows"},
    {0, 314, 315, 1, nullptr, "the help of the first command without and with a paired key"},
    {4, 1, 14, 2, nullptr, "the battle commands' names and help"},
    {4, 50, 57, 2, nullptr, "the eight moves' names and help"},
    {4, 100, 109, 2, nullptr, "the ten shortcuts' names and help"},
    // Skills and shortcuts (skills/*.cpp, panels/shortcut_viewer.cpp).
    {0, 128, 128, 1, nullptr, "the cost caption of the skill lists"},
    {0, 129, 129, 1, nullptr, "the summon list's caption"},
    {0, 130, 130, 1, "i", "an ally's level in the summon list"},
    {0, 137, 137, 1, "", "the cost of a free art"},
    {0, 169, 169, 1, "", "the cost that takes the whole gauge"},
    {0, 78, 79, 1, "W", "the register and clear rows of a shortcut, with the player's name"},
    {0, 106, 106, 1, nullptr, "an empty shortcut slot"},
    {0, 196, 196, 1, nullptr, "the shortcut panel's title"},
    // The status panel (panels/status_viewer.cpp).
    {0, 287, 287, 1, "iW", "the status panel's header: the character's icon and name"},
    {0, 288, 288, 1, nullptr, kCampMeaningLevelWord},
    {0, 289, 289, 1, "i", "the best level after the level"},
    {0, 290, 290, 1, "i", "the experience still needed for the next level"},
    {0, 293, 296, 1, nullptr, kCampMeaningStatNames},
    {0, 4, 4, 1, nullptr, kCampMeaningArrow},
    {0, 17, 17, 1, nullptr, kCampMeaningHidden},
    {0, 108, 108, 1, "i", "an empty equipment slot, with its icon"},
    {0, 143, 143, 1, nullptr, "the status panel's bottom line label"},
    {0, 107, 107, 1, nullptr, "the bottom line's name when another character holds it"},
    // The amount panels (panels/money_viewer.cpp).
    {0, 109, 111, 1, nullptr, "the money rows' labels: the money, the change and the money after it"},
    {0, 112, 112, 1, nullptr, "the label of an amount counted in items"},
    {0, 151, 151, 1, nullptr, "the youkon label"},
    // The level balloons (panels/level_balloons.cpp).
    {0, 156, 156, 1, "W", "the youkon balloon's heading, with the status value's name"},
    {0, 150, 150, 1, nullptr, kCampMeaningLevelPrefix},
    // The trade lists (items/trade.cpp).
    {0, 119, 119, 1, "i", "a quantity to buy for money"},
    {0, 122, 122, 1, "i", "a quantity to exchange"},
    {0, 120, 120, 1, "i", "a quantity to sell"},
    {0, 170, 170, 1, nullptr, "the one entry of selling a piece of equipment"},
    {0, 113, 113, 1, nullptr, "the money cannot grow any more"},
    {0, 114, 114, 1, nullptr, kCampMeaningMoneyShort},
    {0, 115, 115, 1, nullptr, "the exchange goods are short"},
    {0, 116, 116, 1, nullptr, "the belongings have no room"},
    {0, 117, 117, 1, nullptr, "nothing of it is held"},
    {0, 133, 135, 1, nullptr, "the trade lists' footers: buying, exchanging and selling"},
    {0, 179, 179, 1, nullptr, "the notice after the storage grew"},
    // Storage and delivery (items/storage.cpp, items/tool_targets.cpp).
    {0, 52, 52, 2, nullptr, "the receive-all row of the delivery box"},
    {0, 180, 180, 1, nullptr, "the question before everything delivered goes to the storage"},
    {0, 181, 181, 1, nullptr, "the notice after everything delivered went to the storage"},
    {0, 182, 182, 1, nullptr, "the question before what fits goes to the storage"},
    {0, 183, 183, 1, nullptr, "the notice after part of the delivery went to the storage"},
    {0, 184, 184, 1, nullptr, "the delivery box is empty"},
    {0, 185, 185, 1, nullptr, "the storage is full"},
    {0, 176, 176, 1, nullptr, "the storage is full for a tool's item"},
    {0, 177, 177, 1, nullptr, "the item is locked"},
    // Refinement (items/refine.cpp).
    {0, 121, 121, 1, "i", "a number of levels (refinement steps or levels bought)"},
    {0, 118, 118, 1, nullptr, "the item stands at its highest level"},
    {0, 167, 167, 1, nullptr, "the item cannot be refined"},
    // The paged lists (lists/packed_plugins.cpp).
    {0, 199, 199, 1, "ii", "the page caption of a list of one page"},
    {0, 200, 200, 1, "ii", "the page caption of a list of several pages"},
    {0, 131, 131, 1, nullptr, kCampMeaningEmptyRow},
    // The item description (describe/*.cpp).
    {0, 211, 211, 1, "iiWi", "the value cell: the total, the bonus, the sign and the base value"},
    {0, 212, 212, 1, "WiiiWi", "the value cell while comparing: mark, total, bonus, base, mark, difference"},
    {0, 213, 213, 1, nullptr, "the value label of a weapon and of a tool"},
    {0, 214, 214, 1, nullptr, "the value label of a protector"},
    {0, 215, 215, 1, nullptr, "the value label of a weapon of the second class"},
    {0, 216, 216, 1, nullptr, "the suffix after a source's name"},
    {0, 224, 224, 1, nullptr, "the price label"},
    {3, 0, 2, 1, nullptr, "the names of the three sources"},
    {0, 291, 291, 1, nullptr, "the mark of a skill that leads its effects"},
    {0, 292, 292, 1, nullptr, "the name of an effect that strikes the guard"},
    {0, 138, 138, 1, "W", "the shortcut slots an item is registered in"},
    {0, 139, 139, 1, "W", kCampMeaningReadingFormat},
    {0, 209, 209, 1, "i", "the largest stack of an item"},
    {0, 210, 210, 1, "i", "the largest stack of the special stack"},
    {0, 217, 217, 1, nullptr, "the name of every target"},
    {0, 218, 219, 1, nullptr, "the two kinds of a pair change (amount, rate)"},
    {0, 221, 221, 1, nullptr, "the name of what a passive changes when it names nothing"},
    {0, 222, 222, 1, nullptr, "what stands before the first passive line"},
    {0, 223, 223, 1, nullptr, "what stands before every further passive line"},
    {0, 227, 227, 1, "W", asked_meaning::strengthens},
    {0, 228, 228, 1, nullptr, asked_meaning::passive_kind20},
    {0, 229, 229, 1, nullptr, asked_meaning::passive_kind21},
    {0, 231, 236, 1, nullptr, "passive lines shown once"},
    {0, 237, 238, 1, nullptr, "a passive's range grows or shrinks"},
    {0, 239, 240, 1, "W", "a passive raises or lowers what it names"},
    {0, 241, 242, 1, nullptr, "a passive's rate grows or shrinks"},
    {0, 243, 246, 1, "W", "a passive's rate against a named target grows or shrinks"},
    {0, 247, 248, 1, nullptr, "a passive's amount falls or rises"},
    {0, 249, 250, 1, "W", "a pair change raises or lowers"},
    {0, 251, 252, 1, "W", "a passive raises or lowers a target's value"},
    {0, 253, 253, 1, nullptr, "a passive that holds a value"},
    {0, 255, 255, 1, nullptr, "a passive line shown once"},
    {0, 266, 273, 13, nullptr, asked_meaning::append_family},
    {0, 274, 276, 13, nullptr, "a condition's passive lines (variant 7 given, variant 12 warded off)"},
    {0, 168, 168, 1, nullptr, "the pattern whose matches a single-line text turns into blanks"},
    {0, 98, 98, 1, nullptr, "the extra line of a protector's help"},
    {0, 99, 99, 1, nullptr, "the extra line of a help of the third kind of equipment"},
    {0, 100, 100, 1, nullptr, "the extra line of the special stack's help"},
    {0, 101, 101, 1, "W", "a skill's help line naming the condition it adds"},
    {0, 102, 102, 1, nullptr, "a skill's help line of the condition that ends the others"},
    {0, 140, 140, 1, "W", "the target of a trait"},
    {0, 195, 195, 1, nullptr, "a trait without a target"},
    {0, 105, 105, 1, nullptr, asked_meaning::unknown_name},  // a skill not reached yet
    {0, 16, 16, 2, nullptr, "the separator between youriki gains (variant 1)"},
    {0, 333, 334, 1, nullptr, "the two youriki gain words"},
    // Allies (allies/*.cpp, describe/valet_*.cpp).
    {0, 148, 148, 1, nullptr, "the build-up list's caption"},
    {0, 149, 149, 1, nullptr, kCampMeaningYoukonPoints},
    {0, 163, 163, 1, nullptr, kCampMeaningYourikiHeading},
    {0, 166, 166, 1, nullptr, "the ally stands at its highest level"},
    {0, 132, 132, 1, nullptr, "no ally is in the party"},
    {0, 9, 9, 1, nullptr, "the raise cell of the distribution grid"},
    {0, 12, 12, 1, nullptr, "the lower cell of the distribution grid"},
    {0, 57, 59, 2, nullptr, "the youkon menu's confirm, release and distribute rows"},
    {0, 62, 62, 2, nullptr, "the youriki reset row"},
    {0, 152, 152, 1, "W", "the question before the youkon set is handed out, with the ally"},
    {0, 153, 153, 1, "W", "the question before an ally's youkon is taken back, with the ally"},
    {0, 154, 155, 1, "W", "an ally's youkon rose or was taken back, with the ally"},
    {0, 157, 157, 1, nullptr, "the ally holds no youkon to take back"},
    {0, 158, 162, 1, nullptr, "the distribution's refusals (pool short, over the limit, nothing to lower, take, set)"},
    {0, 164, 165, 1, nullptr, "the youriki rank is reached; the youriki is short"},
    {0, 171, 172, 1, "W", "an ally's level or rank rose, with the ally"},
    {0, 173, 173, 1, "i", "an ally's new level"},
    {0, 174, 174, 1, "W", "a youkon bonus an ally gained"},
    {0, 175, 175, 1, "W", "a skill an ally learned"},
    {0, 186, 186, 1, "W", "the question before a youriki rank is reset, with the skill"},
    {0, 187, 187, 1, "W", "the notice after a youriki rank was reset, with the skill"},
    {0, 188, 188, 1, nullptr, "the youriki rank cannot be reset"},
    {0, 189, 191, 1, "W", "a youriki skill that can be bought, is barred, is reached"},
    {0, 192, 192, 1, nullptr, "what stands in the record for an ally never met"},
    {0, 76, 77, 2, nullptr, "the record menu's units and races rows"},
    {0, 201, 201, 1, nullptr, "the ally's level label"},
    {0, 202, 202, 4, nullptr, kCampMeaningCurrentLevel},
    {0, 203, 203, 1, nullptr, "the ally's experience to the next level"},
    {0, 204, 207, 1, nullptr, kCampMeaningAllyStats},
    {0, 205, 207, 1, nullptr, kCampMeaningAllyStats},  // the distribution grid's rows
    {0, 208, 208, 1, nullptr, "the ally's resistance heading"},
    {0, 259, 264, 1, nullptr, "the six grades of a resistance"},
};

// The icon sheet of the menus' and balloons' icon mark-up (menu/menu_node.cpp, options/*.cpp,
// panels/level_balloons.cpp).
constexpr asked_picture_t kCampAskedPictures[] = {
    {u"battle\\bt_icons16", "the icon sheet of the camp's menus and level balloons"},
};

// Each row is an inclusive range of image records with its use; a single image repeats its id. The
// ids are written partly in decimal and partly in hexadecimal: 0x3FD to 0x3FF is 1021 to 1023,
// three images for the close button, and 1050 to 1055 is six for the page buttons. The ranges do
// not overlap. Pictures loaded by file name belong in kCampAskedPictures instead.
constexpr asked_image_t kCampAskedImages[] = {
    {1013, 1013, "the icon sheet of the status panel, the captions and the balloons (panels/*.cpp)"},
    {0x2400002E, 0x2400002E, "the icon sheet of an ally's resistance row (describe/valet_status.cpp)"},
    {0x3FD, 0x3FF, "a list's close button in the dungeon (lists/list_helpers.cpp)"},
    {1050, 1055, "a paged list's page buttons (lists/packed_plugins.cpp)"},
};

}  // namespace

// Returns a view, not a copy. The array is a namespace constant, so the span stays valid for the
// whole run and the caller has nothing to free. The length comes from the array itself, at present
// one entry, so a new row is picked up without a change here.
std::span<const asked_picture_t> asked_pictures() {
  return {std::begin(kCampAskedPictures), std::end(kCampAskedPictures)};
}

// Works like asked_pictures(): the span covers the four ranges of the array, not the single
// images, so its size is 4 although the ranges together name eleven images. A caller that wants
// each image has to walk from the first to the last id of every entry.
std::span<const asked_image_t> asked_images() { return {std::begin(kCampAskedImages), std::end(kCampAskedImages)}; }

// Hands out the table in the order it is written. Because ranges overlap, a caller that expands
// them meets ids 205 to 207 twice, and so must not take a repeated id for a mistake or count ids
// by adding up the ranges. The elements are const, so the table cannot be altered through the
// span.
std::span<const asked_text_t> asked_texts() { return {std::begin(kCampAskedTexts), std::end(kCampAskedTexts)}; }

}  // namespace tovrane::camp
