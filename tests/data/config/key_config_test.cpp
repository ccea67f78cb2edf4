// The key configuration under a temporary home and a real input object: the file and its
// defaults, shared keys firing on their release, the menu's key checks and the key texts.
#include "data/config/key_config.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "data/engine_strings.h"
#include "device/d3d/shell_globals.h"
#include "device/input/input_state.h"
#include "platform/files/files.h"
#include "platform/kernel/local_memory.h"
#include "platform/windows/windows.h"
#include "support/input_object.h"
#include "support/tagged_document.h"
#include "support/test_window.h"
#include "tlib/files/file_load.h"
#include "tlib/files/file_names.h"
#include "tlib/files/save_file.h"
#include "tlib/tagged/tagged_value.h"

namespace {

using tovrane::data::KEYCFG;
using test_support::TaggedDocument;

// Device kinds, not bits to be combined: 3 does not mean both devices but is a kind that matches
// nothing.
constexpr int kKeyboard = 1;
constexpr int kPad = 2;
// Enable flags in the order keyboard, pad, so {1, 0} leaves only the keyboard working.
constexpr KEYCFG::mask_t kBoth{1, 1};

// Device state is set by hand with `Key` and `Button`, whose two flags are "down now" and "down
// before": true, false is a press, true, true a hold and false, true a release. Nothing advances
// by itself, so a test sets each step before it polls.
class KeyConfigTest : public test_support::InputObjectTest {
 protected:
  static std::u16string Path() { return CreateUserFileName(UserFileNames, 1, 910); }
  static void WriteFile(const std::string& bytes) {
    // An ASSERT needs a function that returns void, and on failure it leaves only this helper, not
    // the calling test.
    ASSERT_TRUE(SaveBufferToFile(Path().c_str(), bytes.data(), static_cast<DWORD>(bytes.size()), false));
  }
  static std::vector<std::uint8_t> ReadFile() {
    DWORD size = 0;
    // The loaded buffer belongs to the caller, so its bytes are copied before `LocalFree`. A file
    // that can't be read gives null, which becomes an empty vector; freeing null does nothing.
    BYTE* const raw = LoadDataFile(Path().c_str(), &size, 0);
    std::vector<std::uint8_t> bytes = raw ? std::vector<std::uint8_t>(raw, raw + size) : std::vector<std::uint8_t>();
    LocalFree(raw);
    return bytes;
  }
  // A file of (command, sub, value) triples.
  static std::string File(const std::vector<std::int64_t>& commands, const std::vector<std::uint64_t>& subs,
                          const std::vector<std::int64_t>& values) {
    // The three lists are parallel: entry i is made of element i of each. Their lengths are not
    // checked here, which lets the tests write files whose lists don't match.
    TaggedDocument doc = TaggedDocument::Array();
    doc.OpenArray();
    for (const std::int64_t c : commands) doc.Signed(c);
    doc.Close().OpenArray();
    for (const std::uint64_t s : subs) doc.Unsigned(s);
    doc.Close().OpenArray();
    for (const std::int64_t v : values) doc.Signed(v);
    doc.Close();
    return doc.Bytes();
  }
  static void ExpectDefaults(const KEYCFG& config) {
    // Records are addressed by position, not by command number: `group_a(0)` is command 1,
    // `group_b[0]` the second record of command 6, `group_b[1]` command 7, `shortcuts[0]` command
    // 100 and `direction_keys[1]` command 51.
    EXPECT_EQ(config.group_a(0).binding.key, 0xA2);
    EXPECT_EQ(config.group_a(0).binding.pad, 2);
    EXPECT_EQ(config.group_a(1).binding.key, 0x0D);
    EXPECT_EQ(config.group_a(1).binding.pad, 1);
    // Command 4 has neither a key nor a button by default, and an unbound word is 0.
    EXPECT_EQ(config.group_a(3).binding.word(), 0u);
    EXPECT_EQ(config.group_b[1].binding.key, 0x20);
    EXPECT_EQ(config.shortcuts[9].binding.key, 0x30);
    EXPECT_EQ(config.direction_keys[1], 0x26);
  }
};

TEST_F(KeyConfigTest, AFreshStartYieldsTheDefaultsAndSavesTwentySevenEntries) {
  KEYCFG config;
  // False only says that nothing was read from a file; the configuration is filled with the
  // defaults all the same and can be used.
  EXPECT_FALSE(config.load());
  ExpectDefaults(config);
  ASSERT_TRUE(config.save());

  const std::vector<std::uint8_t> bytes = ReadFile();
  const std::uint8_t* cursor = bytes.data();
  const tovrane::value_node root = tovrane::parse_value(cursor, bytes.data() + bytes.size(), false);
  ASSERT_TRUE(root.is_array());
  ASSERT_EQ(root.array()->size(), 3u);
  const tovrane::value_array& commands = *(*root.array())[0].array();
  const tovrane::value_array& values = *(*root.array())[2].array();
  ASSERT_EQ(commands.size(), 27u);
  ASSERT_EQ(values.size(), 27u);
  EXPECT_EQ(tovrane::value_to_int(commands[0], 0), -1);
  // The four direction keys are packed into one value, the first in the lowest byte: 0x25, 0x26,
  // 0x27, 0x28. The second byte is the 0x26 expected in `direction_keys[1]`.
  EXPECT_EQ(static_cast<std::uint32_t>(tovrane::value_to_int(values[0], 0)), 0x28272625u);
  EXPECT_EQ(tovrane::value_to_int(commands[1], 0), -2);
  EXPECT_EQ(tovrane::value_to_int(values[1], 0), 0);
  // Command 6 is saved twice in a row, once for its record in each group.
  EXPECT_EQ(tovrane::value_to_int(commands[7], 0), 6);
  EXPECT_EQ(tovrane::value_to_int(commands[8], 0), 6);
  EXPECT_EQ(tovrane::value_to_int(commands[26], 0), 109);

  KEYCFG again;
  EXPECT_TRUE(again.load());
  ExpectDefaults(again);
  // The file holds no overlaps, so loading has to build them again from the bindings: Space is
  // shared by commands 3 and 7.
  EXPECT_EQ(again.group_a(2).keyboard_overlaps.size(), 1u);
}

TEST_F(KeyConfigTest, TheProcessHasOneConfigurationReadOnItsFirstUse) {
  // The other tests work on configurations of their own, so they don't depend on what this shared
  // one has read.
  KEYCFG& first = KEYCFG::instance();
  EXPECT_EQ(&first, &KEYCFG::instance());
  EXPECT_NE(first.group_a(1).binding.word(), 0u);  // read or defaulted, never left empty
}

TEST_F(KeyConfigTest, AFileWithOnlyCommandTwoLeavesTheRestUnbound) {
  // The low byte of a value is the key and the high byte the pad code, so 0x0346 is key 0x46 with
  // pad code 3.
  WriteFile(File({2}, {0}, {0x0346}));
  KEYCFG config;
  EXPECT_TRUE(config.load());
  EXPECT_EQ(config.group_a(1).binding.word(), 0x0346u);
  // A valid file replaces the configuration as a whole. Commands it does not name end up unbound
  // and are not filled from the defaults.
  for (const KEYCFG::entry_t& entry : config.entries()) {
    if (entry.command != 2) {
      EXPECT_EQ(entry.value, 0u) << entry.command;
    }
  }
}

TEST_F(KeyConfigTest, TwoEntriesOfCommandSixGiveBothRecordsTheFirstValue) {
  // The first entry of command 6 decides for both records, so 0x42 is not used. Command 0 names no
  // record: its 0x43 must not reach `group_a(0)`, which takes 0x44 from command 1.
  WriteFile(File({6, 6, 0, 1}, {0, 0, 0, 0}, {0x41, 0x42, 0x43, 0x44}));
  KEYCFG config;
  EXPECT_TRUE(config.load());
  EXPECT_EQ(config.group_a(5).binding.key, 0x41);
  EXPECT_EQ(config.group_b[0].binding.key, 0x41);
  EXPECT_EQ(config.group_a(0).binding.key, 0x44);
  // The two records of command 6 share no key with each other.
  EXPECT_TRUE(config.group_a(5).keyboard_overlaps.empty());
}

TEST_F(KeyConfigTest, MalformedFilesGiveTheDefaults) {
  TaggedDocument two = TaggedDocument::Array();
  two.OpenArray().Signed(2).Close().OpenArray().Unsigned(0).Close();
  // First a list missing, then lists of unequal length, then a root that is no array, and last raw
  // bytes. Those strings are built with an explicit size because a zero byte would otherwise end
  // the text.
  const std::string cases[] = {
      two.Bytes(),
      File({2, 3}, {0, 0}, {0x41}),
      File({2}, {}, {0x41}),
      TaggedDocument::Object().Key("a").Signed(1).Bytes(),
      std::string("\x08\x08\x08\x08\x08\x08", 6),
      std::string(1, '\0'),
      std::string(100000, '\x08'),
  };
  // A refused file must leave no half-applied entries: even where command 2 comes with a key, the
  // result is the full set of defaults.
  for (const std::string& bytes : cases) {
    WriteFile(bytes);
    KEYCFG config;
    EXPECT_FALSE(config.load());
    ExpectDefaults(config);
  }
}

TEST_F(KeyConfigTest, RightControlIsStoredAsLeftControlAndFiresLeftControlCommands) {
  KEYCFG config = KEYCFG::defaults();
  KEYCFG::overlapable_t record;
  // Right-hand modifiers are changed to their left-hand codes when a key is set, here 0xA3 to 0xA2
  // and 0xA5 to 0xA4, so a binding holds one code for both sides.
  record.set_key(0xA3);
  EXPECT_EQ(record.binding.key, 0xA2);
  record.set_key(0xA5);
  EXPECT_EQ(record.binding.key, 0xA4);

  Key(0xA3, true, false);
  // The binding holds the left code, yet the press of the right key fires it. No other command
  // uses the key, so it fires on the press and `shared` stays 0.
  const KEYCFG::fire_t fired = config.group_a(0).key_state({1, 0}, false);
  EXPECT_EQ(fired.fire, 1);
  EXPECT_EQ(fired.shared, 0);
  EXPECT_TRUE(config.group_a(0).keyboard_held());
}

TEST_F(KeyConfigTest, SpaceUsedByCommandSevenDoesNotFireCommandThreeOnItsRelease) {
  KEYCFG config = KEYCFG::defaults();
  KEYCFG::overlapable_t& wait_attack = config.group_a(2);
  KEYCFG::overlapable_t& wait = config.group_b[1];
  ASSERT_EQ(wait_attack.keyboard_overlaps.size(), 1u);
  // Both commands point to the same overlap record, not to equal copies. That is how one learns
  // that the other has already used the key.
  ASSERT_EQ(wait_attack.keyboard_overlaps[0], wait.keyboard_overlaps[0]);

  Key(0x20, true, false);
  // Command 7 fires on the press and marks the shared record as consumed. While the key stays down
  // it does not fire again.
  EXPECT_TRUE(wait.pressed(kBoth));
  Key(0x20, true, true);
  EXPECT_FALSE(wait.pressed(kBoth));
  EXPECT_EQ(wait.keyboard_overlaps[0]->state, KEYCFG::overlapable_t::overlap_t::consumed);
  Key(0x20, false, true);
  // The release finds the record consumed, so command 3 stays silent. The same poll sets the
  // record back to idle, ready for the next press.
  EXPECT_EQ(wait_attack.key_state(kBoth, false).fire, 0);
  EXPECT_EQ(wait_attack.keyboard_overlaps[0]->state, KEYCFG::overlapable_t::overlap_t::idle);
}

TEST_F(KeyConfigTest, TappingSpaceFiresCommandThreeOnTheReleaseNotThePress) {
  KEYCFG config = KEYCFG::defaults();
  KEYCFG::overlapable_t& wait_attack = config.group_a(2);
  Key(0x20, true, false);
  // This poll fires nothing but moves the record from idle to armed, and the release then fires
  // because it finds it armed. The poll has a side effect, so the order of steps matters.
  EXPECT_EQ(wait_attack.key_state(kBoth, false).fire, 0);
  EXPECT_EQ(wait_attack.keyboard_overlaps[0]->state, KEYCFG::overlapable_t::overlap_t::armed);
  Key(0x20, true, true);
  EXPECT_EQ(wait_attack.key_state(kBoth, false).fire, 0);
  Key(0x20, false, true);
  const KEYCFG::fire_t fired = wait_attack.key_state(kBoth, false);
  EXPECT_EQ(fired.fire, 1);
  EXPECT_EQ(fired.shared, 1);
  EXPECT_EQ(wait_attack.keyboard_overlaps[0]->state, KEYCFG::overlapable_t::overlap_t::idle);
}

TEST_F(KeyConfigTest, ASharedPadButtonFiresOnItsReleaseAndAnOwnButtonOnItsPress) {
  KEYCFG config = KEYCFG::defaults();
  KEYCFG::overlapable_t& wait_attack = config.group_a(2);  // button 2, shared with command 7
  // `Button` counts from 0 while pad codes count from 1, so button 2 is pad code 3.
  Button(2, true, false);
  EXPECT_EQ(wait_attack.key_state({0, 1}, false).fire, 0);
  Button(2, false, true);
  EXPECT_EQ(wait_attack.key_state({0, 1}, false).fire, 1);

  KEYCFG::overlapable_t& menu = config.group_a(1);  // button 0, its own
  Button(0, true, false);
  EXPECT_EQ(menu.key_state({0, 1}, false).fire, 1);
  EXPECT_EQ(menu.key_state({1, 0}, false).fire, 0);  // the pad disabled
  // Takes a button index from 0, not a pad code, and is not given an enable mask.
  EXPECT_TRUE(KEYCFG::pad_index_held(0));
}

TEST_F(KeyConfigTest, ForcingFiresAndIdlesEveryOverlap) {
  KEYCFG config = KEYCFG::defaults();
  KEYCFG::overlapable_t& wait_attack = config.group_a(2);
  wait_attack.set_state(-1, KEYCFG::overlapable_t::overlap_t::consumed);
  // Forcing overrides both the disabled devices and the keys being up. It also clears the consumed
  // state set above, so a later tap starts from idle.
  EXPECT_EQ(wait_attack.key_state({0, 0}, true).fire, 1);
  EXPECT_EQ(wait_attack.keyboard_overlaps[0]->state, 0);
  EXPECT_EQ(wait_attack.pad_overlaps[0]->state, 0);
}

TEST_F(KeyConfigTest, HeldAndRefreshConsumeOnlyHeldSharedKeys) {
  KEYCFG config = KEYCFG::defaults();
  KEYCFG::overlapable_t& wait = config.group_b[1];
  Key(0x20, true, true);
  EXPECT_FALSE(wait.held(kPad, kBoth, false));  // the pad button is up: keyboard overlaps untouched
  EXPECT_EQ(wait.keyboard_overlaps[0]->state, 0);
  EXPECT_TRUE(wait.held(kKeyboard, kBoth, false));
  // Only the keyboard record ends up consumed, because Space is down and the pad button is not.
  wait.refresh_all(kBoth);
  EXPECT_EQ(wait.keyboard_overlaps[0]->state, 2);
  EXPECT_EQ(wait.pad_overlaps[0]->state, 0);
  // With both flags true the record goes back to idle, not to armed.
  wait.arm(kKeyboard, true, true);
  EXPECT_EQ(wait.keyboard_overlaps[0]->state, 0);
  // The mask only decides the answer. Space is still down, so its record is consumed although both
  // devices are disabled.
  EXPECT_FALSE(wait.held_any({0, 0}, false));
  EXPECT_EQ(wait.keyboard_overlaps[0]->state, 2);
}

// A command, the key proposed for it, and the expected answer: the status and the other commands
// that already use the key.
struct CheckCase {
  int command;
  int key;
  int status;
  std::vector<std::int32_t> commands;
};

TEST_F(KeyConfigTest, TheKeyboardCheckFollowsTheGroupScopes) {
  const KEYCFG config = KEYCFG::defaults();
  const CheckCase cases[] = {
      {100, 0x20, 0, {}},   {3, 0x20, 1, {}},      {7, 0x20, 1, {}},      {2, 0x26, 1, {51}}, {2, 0, -1, {}},
      {2, 0x1B, 0, {}},     {2, 0x7E, 0, {}},      {2, 0x15, 0, {}},      {100, 0x08, 0, {}}, {8, 0x31, 1, {100}},
      {1, 0x0D, 1, {2}},    {51, 0x20, 1, {3, 7}}, {9, 0x09, 1, {6}},      {2, 0x41, 1, {}},
  };
  // A conflict does not lower the status: 1 can come with a list, as for key 0x26 on command 2,
  // which names 51. Status 0 is a refused key with an empty list, and -1 the answer to key 0.
  // Commands 3 and 7 may share Space unlisted, while command 51 asking for it gets both.
  for (const CheckCase& c : cases) {
    const KEYCFG::check_result_t result = config.check_key(c.command, c.key);
    EXPECT_EQ(result.status, c.status) << c.command << " " << c.key;
    EXPECT_EQ(result.commands, c.commands) << c.command << " " << c.key;
  }
  EXPECT_TRUE(KEYCFG::is_rejected_key(0xB7));
  EXPECT_FALSE(KEYCFG::is_rejected_key(0xB8));
}

TEST_F(KeyConfigTest, CommandSixNeverConflicts) {
  const KEYCFG config = KEYCFG::defaults();
  std::vector<std::int32_t> list;
  // The result reads opposite to the name: true means that the list is empty, false that it holds
  // at least one command.
  EXPECT_TRUE(config.conflicts(list, kKeyboard, 6, 0x09));
  EXPECT_TRUE(config.conflicts(list, kPad, 6, 4));
  EXPECT_TRUE(list.empty());
  EXPECT_FALSE(config.conflicts(list, kPad, 7, 4));  // button 3: command 6 in group B
  EXPECT_EQ(list, (std::vector<std::int32_t>{6}));
}

TEST_F(KeyConfigTest, ALeadingKeySharedWithAShortcutMakesOneRecordInBothLists) {
  // Starts from an unbound configuration, not from `defaults()`, so the two keys set here are the
  // only possible overlap.
  KEYCFG config;
  config.group_a(0).set_key(0x31);
  config.shortcuts[0].set_key(0x31);  // the digit 1 of shortcut 100
  // The overlap lists are derived from the bindings, so they are rebuilt after the keys have been
  // set.
  config.rebuild_overlaps();
  ASSERT_EQ(config.group_a(0).keyboard_overlaps.size(), 1u);
  ASSERT_EQ(config.shortcuts[0].keyboard_overlaps.size(), 1u);
  EXPECT_EQ(config.group_a(0).keyboard_overlaps[0], config.shortcuts[0].keyboard_overlaps[0]);
  EXPECT_EQ(config.group_a(0).keyboard_overlaps[0]->code, 0x31);
  EXPECT_EQ(config.group_a(0).keyboard_overlaps[0]->state, KEYCFG::overlapable_t::overlap_t::idle);
  // Neither record has a pad button. Two unset codes are equal but must not count as a shared
  // button.
  EXPECT_TRUE(config.group_a(0).pad_overlaps.empty());
  EXPECT_TRUE(config.shortcuts[0].pad_overlaps.empty());
  EXPECT_TRUE(config.shortcuts[1].keyboard_overlaps.empty());
}

TEST_F(KeyConfigTest, ABindingNeverOverlapsABindingOfItsOwnNumber) {
  KEYCFG config;
  ASSERT_TRUE(config.set_command_key(6, 0x09));  // both of command 6's records
  // Both records now hold the same key, but they carry the same command number, so no overlap
  // arises between them.
  config.rebuild_overlaps();
  EXPECT_TRUE(config.group_a(5).keyboard_overlaps.empty());
  EXPECT_TRUE(config.group_b[0].keyboard_overlaps.empty());
}

TEST_F(KeyConfigTest, CommandsOfAKeyOfAnotherKindLeaveTheListAsItWas) {
  const KEYCFG config = KEYCFG::defaults();
  for (const std::int32_t code : {0, 0x20, 4}) {
    // The list is unsorted and has a duplicate, so clearing, sorting or thinning it out would
    // show. The result still follows the list: false for this one, true once it is empty.
    std::vector<std::int32_t> list{9, 3, 9};
    EXPECT_FALSE(config.conflicts(list, 3, 7, code));
    EXPECT_EQ(list, (std::vector<std::int32_t>{9, 3, 9}));
    list.clear();
    EXPECT_TRUE(config.conflicts(list, -1, 2, code));
    EXPECT_TRUE(list.empty());
  }
}

TEST_F(KeyConfigTest, KeyTextsNameEachKeyOnce) {
  const KEYCFG config = KEYCFG::defaults();
  // Key names depend on the keyboard layout, so the expected text is looked up instead of being
  // written out.
  const std::u16string tab = tovrane::data::without_white_space(tovrane::DIApplication::GetKeyNameByVk(0x09));
  // Without this check an empty name would match an empty result and the comparisons below would
  // prove nothing.
  ASSERT_FALSE(tab.empty());
  // Both records of command 6 hold Tab, yet its name appears once.
  EXPECT_EQ(std::u16string(config.key_text(kKeyboard, 6).c_str()), tab);
  EXPECT_TRUE(config.key_text(kKeyboard, 0).empty());
  EXPECT_TRUE(config.key_text(kKeyboard, 4).empty());
  // The filter is asked about key codes; one that refuses them all leaves no text.
  EXPECT_TRUE(config.key_text(kKeyboard, 6, [](std::uint32_t) { return false; }).empty());
  const std::u16string up = tovrane::data::without_white_space(tovrane::DIApplication::GetKeyNameByVk(0x26));
  EXPECT_EQ(std::u16string(config.key_text(kKeyboard, 51).c_str()), up);
  EXPECT_EQ(std::u16string(config.key_text(kPad, 2).c_str()), tovrane::DIApplication::GetButtonName(0, 0));

  // Different keys on command 6's two records are joined.
  KEYCFG split = KEYCFG::defaults();
  // Now group A has Tab and group B the up arrow. Both names appear, group A's first.
  split.group_b[0].set_key(0x26);
  EXPECT_EQ(std::u16string(split.key_text(kKeyboard, 6).c_str()), tab + u" / " + up);
}

TEST_F(KeyConfigTest, DirectionNames) {
  const std::pair<int, std::u16string> cases[] = {
      {-1, u"Unknown"}, {0, u"North"}, {1, u"NE"}, {4, u"South"}, {7, u"NW"}, {8, u"DIR(8)"}, {-5, u"DIR(-5)"}};
  for (const auto& [direction, name] : cases) {
    // The text already in the string must survive, since the name is appended. Numbers outside -1
    // to 7 are written out, as in DIR(8).
    std::u16string out = u">";
    KEYCFG::direction_name(out, direction);
    EXPECT_EQ(out, u">" + name);
  }
}

TEST_F(KeyConfigTest, ThePadIsEnabledOnlyInPadModeZero) {
  EXPECT_EQ(KEYCFG::make_enable(true).keyboard, 1);
  EXPECT_EQ(KEYCFG::make_enable(true).pad, 1);
  EXPECT_EQ(KEYCFG::make_enable(false).pad, 0);
  In().xinput = std::make_unique<tovrane::DIXInputRecord>();
  // The argument alone does not enable the pad: a pad record whose mode is not 0 turns it off even
  // when the caller asks for it.
  In().xinput->mode = 1;
  EXPECT_EQ(KEYCFG::make_enable(true).pad, 0);
}

TEST_F(KeyConfigTest, ExtraButtonsReadTheCurrentPadRecord) {
  EXPECT_FALSE(KEYCFG::extra_button_pressed(0));
  In().xinput = std::make_unique<tovrane::DIXInputRecord>();
  // Bits 0 and 16 are set now and bit 0 was set before, so only 16 is a new press.
  In().xinput->current.flags = 0x10001;
  In().xinput->previous.flags = 0x1;
  EXPECT_FALSE(KEYCFG::extra_button_pressed(0));  // held, not pressed
  EXPECT_TRUE(KEYCFG::extra_button_pressed(16));  // the left trigger
  EXPECT_FALSE(KEYCFG::extra_button_pressed(17));
  EXPECT_FALSE(KEYCFG::extra_button_pressed(20));
}

TEST_F(KeyConfigTest, PadCodesOutsideOneTo127AreUnbound) {
  Button(0, true, false);
  // Pad code 1 is button 0, the one held down. A code is kept in a signed byte, so 127 is the
  // highest that fits.
  EXPECT_TRUE(KEYCFG::device_pressed(kPad, 1));
  EXPECT_FALSE(KEYCFG::device_pressed(kPad, 0));
  EXPECT_FALSE(KEYCFG::device_pressed(kPad, -1));
  EXPECT_FALSE(KEYCFG::device_pressed(kPad, 128));
  KEYCFG::overlapable_t record;
  record.binding = KEYCFG::binding_t::from_word(0x8000);  // pad byte -128
  EXPECT_FALSE(record.pad_pressed());
}

}  // namespace
