// The element readers every animation layout walks its arrays with, and the animation readers
// called on values built by hand.
#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <optional>
#include <string>
#include <vector>

#include "puppet/definitions/anime_readers.h"
#include "puppet/definitions/definition.h"
#include "support/tagged_document.h"

namespace anime_readers_test {

using namespace tovrane;
using namespace tovrane::puppet;

namespace {

using test_support::TaggedDocument;

// A parsed document with the scalars a writer never makes (string-table strings, cut payloads)
// appended by hand; the bytes outlive the tree.
struct ParsedArray {
  // Declared before the tree because members are built in this order and destroyed in reverse: the
  // text exists before it is parsed and goes away after the nodes that point into it. Keep the
  // object in place, since a moved string may hold its text at another address.
  std::string bytes;
  // Fill this completely before any scalar is made from it. Growing the vector later could move
  // its bytes and leave the nodes pointing at the old ones.
  std::vector<std::uint8_t> extra;
  value_node root;

  explicit ParsedArray(TaggedDocument document) : bytes(document.Bytes()) {
    const auto* cursor = reinterpret_cast<const std::uint8_t*>(bytes.data());
    root = parse_value(cursor, cursor + bytes.size(), false, object_form::ordered);
  }
  // The root must be an array, as its pointer is used without a check.
  value_array& elements() { return *root.array(); }
  // A cursor is the current element and the end. An index equal to the size is allowed and gives a
  // cursor with nothing left to read.
  value_array_cursor at(std::size_t index) {
    value_array& all = elements();
    return {all.data() + index, all.data() + all.size()};
  }
};

// These defaults differ from every value in the table of cases, so a reader that falls back to its
// default cannot be mistaken for one that converted the element.
constexpr std::int32_t kInt = 99;
constexpr std::uint32_t kUnsigned = 77;
constexpr float kFloat = 9.5f;
constexpr double kDouble = 8.5;

struct element_case {
  const char* name;
  std::optional<std::int32_t> integer;  // nothing: the element gives every numeric reader its default
  // Kept apart from the signed value because a negative number wraps: -5 is expected as
  // 0xFFFFFFFB.
  std::optional<std::uint32_t> unsigned_value;
  std::optional<double> real;  // what next float and next double read
  std::optional<std::string> text;
};

TEST(PuppetElementReaders, EveryReaderTakesOneElementAndConvertsOnlyNumbers) {
  TaggedDocument document = TaggedDocument::Array();
  // One element for each kind of value. The integers are sized to need 1, 2, 4 and 8 bytes; 2^32 +
  // 7 reads as 7 in the 32-bit readers but in full, 4294967303, as a real.
  document.Signed(-5).Signed(-300).Signed(100000).Signed((std::int64_t{1} << 32) + 7).Unsigned(200).Single(2.75f)
      .Double(-2.5).String("7").OpenArray().Signed(1).Close().OpenObject().Key("k").Signed(1).Close().Null();
  ParsedArray parsed(std::move(document));
  // A string-table string, and a 4-byte integer whose payload ends after two bytes.
  parsed.extra = {tdl::type_table_ref | (1u << 4), 0, tdl::type_signed | (3u << 4), 1, 2};
  // The reference's second byte is 0, the index of the table's only string, so the scalar reads as
  // "tab".
  auto table = std::make_shared<string_table>(string_table{u8string_t(u8"tab")});
  parsed.elements().push_back(value_node::make_scalar(&parsed.extra[0], &parsed.extra[2], table));
  // This scalar covers the last three bytes: a tag that promises four bytes of payload, then only
  // two. The readers have to notice the end and give their defaults.
  parsed.elements().push_back(value_node::make_scalar(&parsed.extra[2], parsed.extra.data() + parsed.extra.size(), table));

  // The rows follow the elements one for one, with the two made by hand last. The string "7" is
  // expected only as text, because looking like a number does not make it one.
  const element_case cases[] = {
      {"1-byte integer", -5, 0xFFFFFFFBu, -5.0, {}},
      {"2-byte integer", -300, static_cast<std::uint32_t>(-300), -300.0, {}},
      {"4-byte integer", 100000, 100000u, 100000.0, {}},
      {"8-byte integer keeps its low 32 bits", 7, 7u, 4294967303.0, {}},
      {"unsigned", 200, 200u, 200.0, {}},
      {"4-byte real truncates", 2, 2u, 2.75, {}},
      {"8-byte real truncates toward zero", -2, static_cast<std::uint32_t>(-2), -2.5, {}},
      {"inline string", {}, {}, {}, "7"},
      {"array", {}, {}, {}, {}},
      {"object", {}, {}, {}, {}},
      {"null", {}, {}, {}, {}},
      {"string-table string", {}, {}, {}, "tab"},
      {"cut-short payload", {}, {}, {}, {}},
  };
  // The loop pairs rows and elements by index, so a mismatch in size has to stop the test here.
  ASSERT_EQ(parsed.elements().size(), std::size(cases));
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    const element_case& c = cases[i];
    SCOPED_TRACE(c.name);
    // Each reader must move on by exactly one element, including one it cannot convert. Otherwise
    // every later field of a layout would be read from the wrong place.
    const value_node* const after = parsed.elements().data() + i + 1;
    value_array_cursor cursor = parsed.at(i);
    EXPECT_EQ(next_integer(cursor, kInt), c.integer.value_or(kInt));
    EXPECT_EQ(cursor.current, after);
    // Reading moves the cursor, so it is set back to the same element before each reader.
    cursor = parsed.at(i);
    // This reader takes no default from its caller; -1 stands for no index.
    EXPECT_EQ(next_index(cursor), c.integer.value_or(-1));
    EXPECT_EQ(cursor.current, after);
    cursor = parsed.at(i);
    EXPECT_EQ(next_unsigned(cursor, kUnsigned), c.unsigned_value.value_or(kUnsigned));
    EXPECT_EQ(cursor.current, after);
    cursor = parsed.at(i);
    // Both sides go through float, which cannot hold 4294967303 and rounds it to 4294967296.
    EXPECT_EQ(next_float(cursor, kFloat), c.real ? static_cast<float>(*c.real) : kFloat);
    EXPECT_EQ(cursor.current, after);
    cursor = parsed.at(i);
    EXPECT_EQ(next_double(cursor, kDouble), c.real.value_or(kDouble));
    EXPECT_EQ(cursor.current, after);
    cursor = parsed.at(i);
    const double time = next_time(cursor);
    if (c.real) {
      EXPECT_EQ(time, *c.real);
    } else {
      // NaN tells an unreadable time from a real 0. It is unequal even to itself, so it needs
      // isnan rather than a comparison.
      EXPECT_TRUE(std::isnan(time));
    }
    EXPECT_EQ(cursor.current, after);
    cursor = parsed.at(i);
    EXPECT_EQ(std::string(next_string(cursor, string_t("fallback")).c_str()), c.text.value_or("fallback"));
    EXPECT_EQ(cursor.current, after);
    cursor = parsed.at(i);
    // The list starts with one entry to show that the reader adds to it and does not replace what
    // is there.
    std::vector<std::uint32_t> list{1};
    append_unsigned(cursor, list, kUnsigned);
    EXPECT_EQ(list, (std::vector<std::uint32_t>{1, c.unsigned_value.value_or(kUnsigned)}));
    EXPECT_EQ(cursor.current, after);
  }

  // At the end of the array every reader gives its default and the cursor stays.
  value_array_cursor end = parsed.at(parsed.elements().size());
  const value_node* const stays = end.current;
  EXPECT_EQ(next_integer(end, kInt), kInt);
  EXPECT_EQ(next_index(end), -1);
  EXPECT_EQ(next_unsigned(end, kUnsigned), kUnsigned);
  EXPECT_EQ(next_float(end, kFloat), kFloat);
  EXPECT_EQ(next_double(end, kDouble), kDouble);
  EXPECT_TRUE(std::isnan(next_time(end)));
  EXPECT_STREQ(next_string(end, string_t("fallback")).c_str(), "fallback");
  std::vector<std::uint32_t> list;
  append_unsigned(end, list, kUnsigned);
  // Even with nothing left to read, the default is appended, so a call adds one entry whatever the
  // input.
  EXPECT_EQ(list, std::vector<std::uint32_t>{kUnsigned});
  EXPECT_EQ(end.current, stays);
}

TEST(PuppetAnimeRecords, AMissingNameIsMadeWithTheDefaultsAndFoundAfter) {
  const std::shared_ptr<implement_t::anime_inf_t> made = make_anime_inf();
  ASSERT_TRUE(made && made->timing);
  EXPECT_EQ(made->timing->l_time, 0.0);
  EXPECT_EQ(made->timing->h_time, 0.0);
  // NaN marks a duration that was not given, which keeps 0 free as a real value. The pull override
  // below uses the same mark.
  EXPECT_TRUE(std::isnan(made->timing->d_time));
  EXPECT_FALSE(made->timing->given);
  EXPECT_FALSE(made->timing->parts);
  EXPECT_TRUE(made->events.empty());
  EXPECT_EQ(made->follow_up_face, -1);
  EXPECT_FALSE(made->follow_up_flag);
  EXPECT_TRUE(made->follow_up_name.empty());
  EXPECT_TRUE(std::isnan(made->pull_override));
  EXPECT_EQ(made->prepared_d, 0.0);

  anime_table_t animations;
  implement_t::anime_inf_t& first = find_or_make_anime(animations, string_t("run"));
  ASSERT_EQ(animations.size(), 1u);
  // The reference is to the record the table itself holds, so writing through it changes the
  // table.
  EXPECT_EQ(animations.begin()->second.get(), &first);
  first.timing->l_time = 2.0;
  // A second lookup has to return the same object; a new one would lose the time of 2.0 just
  // written.
  EXPECT_EQ(&find_or_make_anime(animations, string_t("run")), &first);
  // A name present with an empty pointer is filled.
  animations[string_t("walk")];
  implement_t::anime_inf_t& walk = find_or_make_anime(animations, string_t("walk"));
  EXPECT_EQ(animations[string_t("walk")].get(), &walk);
  EXPECT_EQ(walk.timing->l_time, 0.0);
}

TEST(PuppetAnimeRecords, TimeReadersTakeNumbersAndIgnoreTheKey) {
  TaggedDocument document = TaggedDocument::Array();
  document.Double(0.25).Signed(2).String("3").Unsigned(4);
  ParsedArray values(std::move(document));
  const value_array& v = values.elements();
  definition_t definition;
  const string_t name("a");
  // The string is refused before any record is looked up or made, so a bad value leaves no empty
  // animation behind in the table.
  read_time_l(definition, name, v[2], string_t("xL"));
  EXPECT_TRUE(definition.animations.empty()) << "a string makes no record";
  read_time_d(definition, name, v[1], string_t());
  // This reference is kept across the later reads. They find the existing record and write into
  // it, so it sees their values too.
  const anime_timing_t& timing = *definition.animations.at(name)->timing;
  EXPECT_EQ(timing.d_time, 2.0);
  EXPECT_EQ(timing.h_time, 0.0);
  EXPECT_TRUE(timing.given) << "D alone marks the timing given";
  // The last argument is different in each call, even empty, and has no effect: the function
  // chosen decides which time is set, not the key.
  read_time_l(definition, name, v[0], string_t("anything"));
  read_time_h(definition, name, v[3], string_t("zz"));
  EXPECT_EQ(timing.l_time, 0.25);
  EXPECT_EQ(timing.h_time, 4.0);
}

TEST(PuppetAnimeRecords, ShadowPointsFromAListOrOneNumber) {
  TaggedDocument document = TaggedDocument::Array();
  document.Signed(3).OpenArray().Signed(1).String("2").Single(4.5f).Null().Close().String("5");
  ParsedArray values(std::move(document));
  const value_array& v = values.elements();
  std::vector<std::uint32_t> points;
  read_shadow_points(points, v[0]);
  EXPECT_EQ(points, std::vector<std::uint32_t>{3});
  read_shadow_points(points, v[1]);
  // The calls add to one list. From the array, 1 is kept, 4.5 is cut to 4, and the string and the
  // null are skipped without leaving a gap or a default.
  EXPECT_EQ(points, (std::vector<std::uint32_t>{3, 1, 4}));
  read_shadow_points(points, v[2]);
  EXPECT_EQ(points.size(), 3u) << "a lone string is no point";
}

TEST(PuppetAnimeRecords, EventsReadTheirKindAndTimeAndDefaultTheirArguments) {
  TaggedDocument document = TaggedDocument::Array();
  // The outer array makes the whole list a single element, which is what read_events is given
  // below. Eight entries go in and six events come out: the one with a string for its time and the
  // one of negative kind are dropped.
  document.OpenArray()
      .OpenArray().Signed(4).Double(0.1).Signed(0).Close()                                        // show, index only
      .OpenArray().Signed(4).Double(0.2).Signed(1).String("1").String("2").String("3").Close()   // show, text position
      .OpenArray().Signed(2).Double(0.3).Signed(0).Double(1.5).Signed(1).Close()                 // second kind
      .OpenArray().Signed(2).Double(0.3).Signed(0).Double(1.5).Close()                           // first kind
      .OpenArray().Signed(2).String("0.5").Signed(0).Close()                                      // string time
      .OpenArray().String("2").Double(0.4).Close()                                                // smoke by text
      .OpenArray().String("x").Double(0.4).Close()                                                // sound by text
      .OpenArray().Signed(-1).Double(0.4).Close()                                                 // negative kind
      .Close();
  ParsedArray values(std::move(document));
  definition_t definition;
  read_events(definition, string_t("a"), values.elements()[0], string_t("unused"));
  const implement_t::anime_inf_t& anime = *definition.animations.at(string_t("a"));
  std::vector<const event_t*> events;
  // The events are walked in order of time, and equal times keep the order of the array, so the
  // two at 0.3 arrive with the flagged one first.
  for (const auto& [time, event] : anime.events) events.push_back(event.get());
  // This has to stop the test on a wrong count, because the checks below index up to 5.
  ASSERT_EQ(events.size(), 6u);

  // The cast gives null for an event of another class, so each result is asserted before its
  // fields are read.
  const auto* bare = dynamic_cast<const show_accessory_t*>(events[0]);
  ASSERT_TRUE(bare);
  EXPECT_EQ(bare->slot, 0);
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(bare->offset[i], 0.0f);
    EXPECT_EQ(bare->rotation[i], 0.0f);
    // A missing scale becomes 1 while a missing offset or rotation becomes 0, so a show with only
    // a slot leaves the model's size and place as they are.
    EXPECT_EQ(bare->scale[i], 1.0f);
  }
  const auto* texts = dynamic_cast<const show_accessory_t*>(events[1]);
  ASSERT_TRUE(texts);
  EXPECT_EQ(texts->offset[0], 0.0f) << "strings never convert for numbers";
  EXPECT_EQ(texts->offset[2], 0.0f);

  const auto* second = dynamic_cast<const smoke_t*>(events[2]);
  const auto* first = dynamic_cast<const smoke_t*>(events[3]);
  ASSERT_TRUE(second && first);
  // Only the trailing 1 separates these two entries; without it the flag is false.
  EXPECT_TRUE(second->smoke);
  EXPECT_FALSE(first->smoke);
  EXPECT_EQ(first->size, 1.5f);
  // The kind is more lenient than the numeric fields: text is converted, "2" to 2 and "x" to 0,
  // where the same strings as a position or time would not count.
  EXPECT_TRUE(dynamic_cast<const smoke_t*>(events[4])) << "kind \"2\" is smoke";
  const auto* sound = dynamic_cast<const sound_t*>(events[5]);
  ASSERT_TRUE(sound) << "kind \"x\" counts as 0";
  EXPECT_TRUE(sound->name.empty());
}

}  // namespace

}  // namespace anime_readers_test
