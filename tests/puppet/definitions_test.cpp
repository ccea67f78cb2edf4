/*
 * Checks the reader that turns a tagged binary document into a table of puppet definitions. The
 * tests write documents in memory, pass their bytes to the reader and look up records by kind and
 * then by visual name, so data runs from builder to bytes to table to one definition. The lookups
 * hand back pointers into the table, which therefore has to stay alive while a result is
 * inspected. Expectations cover merging, defaults, clamping and what is dropped from malformed
 * input. The last test goes through the shared cache and a file in a program folder instead.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "puppet/definitions/anime_readers.h"
#include "puppet/definitions/definition.h"
#include "support/program_folder.h"
#include "support/tagged_document.h"

namespace definitions_test {

using namespace tovrane;
using namespace tovrane::puppet;

namespace {

using test_support::TaggedDocument;

// Takes the builder by value, so callers move their document in. The byte string is a named local
// because the reader gets a bare pointer and length, and that storage has to last until the call
// returns.
implement_t::shared_t Read(TaggedDocument document) {
  const std::string bytes = document.Bytes();
  return read_puppet_definitions(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
}

// Gives a pointer into `table`, valid only as long as the table is. A missing kind and a missing
// name both give null, and `find` is used so that a lookup never adds an entry.
const definition_t* Find(const implement_t::shared_t& table, std::int32_t kind, const char16_t* name) {
  const auto by_kind = table.find(kind);
  if (by_kind == table.end()) return nullptr;
  const auto found = by_kind->second.find(to_basic_string_t(name));
  return found == by_kind->second.end() ? nullptr : &found->second;
}

// The result is still owned by `definition`. Null means that no animation was recorded under that
// name, which some tests expect.
const implement_t::anime_inf_t* Anime(const definition_t& definition, const char* name) {
  const auto found = definition.animations.find(string_t(name));
  return found == definition.animations.end() ? nullptr : found->second.get();
}

// Cuts each wide character down to one `char`, which is lossless only for the plain ASCII names
// used in these tests.
std::string Narrow(const wstring_t& text) {
  std::string out;
  for (int i = 0; i < text.length(); ++i) out.push_back(static_cast<char>(text.c_str()[i]));
  return out;
}

// One visual "v" of kind `root` whose entries the caller writes.
TaggedDocument Visual(const char* root) {
  // The objects for `root` and "v" are still open on return, so the caller's next key lands inside
  // "v".
  TaggedDocument document = TaggedDocument::Object();
  document.Key(root).OpenObject().Key("v").OpenObject();
  return document;
}

// Kinds 'm' and 'M' end up in one record under 'M'. The two `.l` names are both kept in document
// order, whereas the second "run" replaces the first.
TEST(PuppetDefinitions, ModelKindsMergeAndTheLaterMemberWins) {
  TaggedDocument document = TaggedDocument::Object();
  document.Key("m").OpenObject().Key("v").OpenObject().Key(".l").String("a").Key("run").OpenArray().OpenArray()
      .Signed(8).String("first").Close().Close().Close().Close();
  document.Key("M").OpenObject().Key("v").OpenObject().Key(".l").String("b").Key("run").OpenArray().OpenArray()
      .Signed(8).String("second").Close().Close().Close().Close();
  // This visual has a dotted key and no animation, so it gets a record but leaves both variants at
  // 0.
  document.Key("s").OpenObject().Key("only").OpenObject().Key(".r").OpenArray().Signed(1).Signed(2).Close().Close()
      .Close();
  const implement_t::shared_t table = Read(std::move(document));
  const definition_t* model = Find(table, 'M', u"v");
  ASSERT_TRUE(model);
  ASSERT_EQ(model->locater_names.size(), 2u) << "locater names append";
  EXPECT_EQ(Narrow(model->locater_names[1]), "b");
  const implement_t::anime_inf_t* run = Anime(*model, "run");
  ASSERT_TRUE(run && run->timing->parts);
  EXPECT_STREQ(run->timing->parts->front().name.c_str(), "second");
  EXPECT_EQ(model->model_variant, 0) << "the last animation key came under 'M'";
  const definition_t* settings_only = Find(table, 'S', u"only");
  ASSERT_TRUE(settings_only);
  EXPECT_EQ(settings_only->sprite_variant, 0);
  EXPECT_EQ(settings_only->model_variant, 0);
  // The lower-case kind is folded into the upper-case one and leaves no key of its own in the
  // table.
  EXPECT_EQ(table.count('m'), 0u);
}

// An animation key under 'm' sets the model variant to 1 and one under 's' sets the sprite
// variant, even though the "idle" arrays are empty.
TEST(PuppetDefinitions, VariantsFollowTheLowerCaseKinds) {
  TaggedDocument document = TaggedDocument::Object();
  document.Key("m").OpenObject().Key("v").OpenObject().Key("idle").OpenArray().Close().Close().Close();
  document.Key("s").OpenObject().Key("v").OpenObject().Key("idle").OpenArray().Close().Close().Close();
  document.Key("x").OpenObject().Key("v").OpenObject().Close().Close();  // no entries: no record
  const implement_t::shared_t table = Read(std::move(document));
  EXPECT_EQ(Find(table, 'M', u"v")->model_variant, 1);
  EXPECT_EQ(Find(table, 'S', u"v")->sprite_variant, 1);
  EXPECT_FALSE(Find(table, 'x', u"v"));
}

// Only the run of -1 at the end is cut: 3, -1, 5, -1, -1 becomes 3, -1, 5. The inner -1 has to
// stay because removing it would shift the 5 to another index.
TEST(PuppetDefinitions, AccessoryPointsDropTrailingMisses) {
  TaggedDocument list = Visual("m");
  list.Key(".a").OpenArray().Signed(3).Signed(-1).Signed(5).Signed(-1).Signed(-1).Close();
  const implement_t::shared_t listed_table = Read(std::move(list));
  const definition_t* listed = Find(listed_table, 'M', u"v");
  ASSERT_TRUE(listed && listed->accessory_points);
  EXPECT_EQ(*listed->accessory_points, (std::vector<std::int32_t>{3, -1, 5}));

  TaggedDocument single = Visual("m");
  // A bare number is read like a list of one. Here that one value is a trailing miss, so nothing
  // remains and the pointer stays null although the record itself exists.
  single.Key(".a").Signed(-1);
  const implement_t::shared_t table = Read(std::move(single));
  ASSERT_TRUE(Find(table, 'M', u"v"));
  EXPECT_FALSE(Find(table, 'M', u"v")->accessory_points);
}

TEST(PuppetDefinitions, TrailNeedsTwoPoints) {
  TaggedDocument short_trail = Visual("m");
  short_trail.Key(".r").OpenArray().Signed(2).Close();
  // The temporary table lives until the end of this full statement, which is long enough for the
  // check. The second half keeps a raw pointer across statements and so needs a named table.
  EXPECT_FALSE(Find(Read(std::move(short_trail)), 'M', u"v")->trail);

  TaggedDocument full = Visual("m");
  full.Key(".r").OpenArray().Signed(2).Signed(7).String("t").Close();
  const implement_t::shared_t table = Read(std::move(full));
  const trail_t* trail = Find(table, 'M', u"v")->trail.get();
  ASSERT_TRUE(trail);
  EXPECT_EQ(trail->edge_points[0], 2);
  EXPECT_EQ(trail->edge_points[1], 7);
  EXPECT_EQ(Narrow(trail->texture), "t");
  // The array stops after the texture, so these last two values are the defaults.
  EXPECT_EQ(trail->value, 0);
  EXPECT_EQ(trail->scale, 1.0f);
}

// A positive lead time is added to the other two: 0.5 turns a hold of 0.2 into 0.7 and a duration
// of 1.0 into 1.5. A negative one is stored as its magnitude, 0.5, and leaves hold and duration as
// written.
TEST(PuppetDefinitions, LeadTimeRaisesHoldAndDuration) {
  struct time_case {
    double l, h, d;
    double want_l, want_h, want_d;
  };
  for (const time_case& c : {time_case{0.5, 0.2, 1.0, 0.5, 0.7, 1.5}, time_case{-0.5, 0.2, 1.0, 0.5, 0.2, 1.0}}) {
    TaggedDocument document = Visual("m");
    document.Key("a").OpenObject().Key("xL").Double(c.l).Key("xH").Double(c.h).Key("xD").Double(c.d).Close();
    const implement_t::shared_t table = Read(std::move(document));
    const anime_timing_t& timing = *Anime(*Find(table, 'M', u"v"), "a")->timing;
    EXPECT_DOUBLE_EQ(timing.l_time, c.want_l);
    EXPECT_DOUBLE_EQ(timing.h_time, c.want_h);
    EXPECT_DOUBLE_EQ(timing.d_time, c.want_d);
    EXPECT_TRUE(timing.given);
  }
}

// One usable time is enough for a record, with the hold left at 0, while an animation whose sole
// time is a string gets no record.
TEST(PuppetDefinitions, TimesComeOnlyFromNumbers) {
  TaggedDocument document = Visual("m");
  document.Key("a").OpenObject().Key("xL").String("0.5").Close();
  document.Key("b").OpenObject().Key("xD").Double(2.0).Close();
  const implement_t::shared_t table = Read(std::move(document));
  const definition_t& definition = *Find(table, 'M', u"v");
  EXPECT_FALSE(Anime(definition, "a")) << "a string time makes no record";
  const anime_timing_t& timing = *Anime(definition, "b")->timing;
  EXPECT_TRUE(timing.given);
  EXPECT_EQ(timing.h_time, 0.0);
  EXPECT_EQ(timing.d_time, 2.0);
}

// The first number of a part is a set of flags, and the values after it are consumed from the
// lowest flag upwards. 0x16 is 2 + 4 + 0x10, so 3, 0.2 and 1.5 go to count, blend and start in
// that order.
TEST(PuppetDefinitions, PartsReadTheirFieldsInFlagOrder) {
  TaggedDocument document = Visual("m");
  document.Key("a").OpenArray()
      .OpenArray().Signed(9).String("n").Close()                                  // wait, no name left
      .OpenArray().Signed(8).String("n").Close()                                  // plays n
      .OpenArray().Signed(0x16).Signed(3).Double(0.2).Double(1.5).Close()         // count, blend, start
      .OpenArray().Close()                                                        // skipped
      .OpenArray().OpenArray().Close().Close()                                    // flags unreadable
      .Close();
  const implement_t::shared_t table = Read(std::move(document));
  const implement_t::anime_inf_t* anime = Anime(*Find(table, 'M', u"v"), "a");
  ASSERT_TRUE(anime && anime->timing->parts);
  const std::vector<anime_part_t>& parts = *anime->timing->parts;
  // Five entries were written. The empty one and the one whose flags are an array add no part, so
  // later parts move up.
  ASSERT_EQ(parts.size(), 3u);
  // Flags 9 are 1 + 8. Flag 1 comes first and consumes "n" as a number, giving 0.0, so flag 8
  // finds nothing left and the name stays empty.
  EXPECT_EQ(std::get<double>(parts[0].value), 0.0);
  EXPECT_TRUE(parts[0].name.empty());
  EXPECT_STREQ(parts[1].name.c_str(), "n");
  EXPECT_EQ(std::get<std::int32_t>(parts[2].value), 3);
  EXPECT_DOUBLE_EQ(parts[2].second_time, 0.2);
  EXPECT_DOUBLE_EQ(parts[2].first_time, 1.5);
  // NaN marks a blend time that was not given, which keeps it distinct from a written 0.
  EXPECT_TRUE(std::isnan(parts[1].second_time));
  EXPECT_EQ(anime->timing->l_time, 0.0) << "an array animation keeps its default times";
}

// Events are walked in order of time, not of writing: the sound at 0.25 comes before the callback
// and the smoke, both at 0.5. The kind may be a number or a string, but the time has to be a
// number, so the array and string times are dropped. The entries of kind 8 and kind 3, with
// nothing after their time, are dropped too.
TEST(PuppetDefinitions, EventsKeepFileOrderAndDropBadEntries) {
  TaggedDocument document = Visual("m");
  document.Key("a").OpenObject().Key("xE").OpenArray()
      .OpenArray().Signed(1).Double(0.5).Signed(10).Close()
      .OpenArray().String("2").Double(0.5).Signed(4).Double(2.0).Signed(1).Close()  // smoke
      .OpenArray().String("x").Double(0.25).String("boom").Close()                  // sound
      .OpenArray().Signed(1).OpenArray().Close().Close()                             // array time
      .OpenArray().Signed(1).String("0.1").Close()                                   // string time
      .OpenArray().Signed(8).Double(1.0).Close()
      .OpenArray().Signed(3).Double(1.0).Close()
      .Close().Close();
  const implement_t::shared_t table = Read(std::move(document));
  const implement_t::anime_inf_t& anime = *Anime(*Find(table, 'M', u"v"), "a");
  ASSERT_EQ(anime.events.size(), 3u);
  auto event = anime.events.begin();
  // The pointer cast gives null for another event type, so the assertion after it guards the reads
  // that follow.
  const auto* sound = dynamic_cast<const sound_t*>(event->second.get());
  ASSERT_TRUE(sound);
  EXPECT_EQ(Narrow(sound->name), "boom");
  EXPECT_EQ(sound->volume, 1.0f);
  ++event;
  const auto* callback = dynamic_cast<const callback_t*>(event->second.get());
  ASSERT_TRUE(callback);
  EXPECT_EQ(callback->value, 10);
  ++event;
  const auto* smoke = dynamic_cast<const smoke_t*>(event->second.get());
  ASSERT_TRUE(smoke) << "equal times keep file order";
  EXPECT_EQ(smoke->locater, 4);
  EXPECT_EQ(smoke->size, 2.0f);
  EXPECT_TRUE(smoke->smoke);
}

// Both "xE" and "yE" feed the one event list of the animation. The entries of "yE" are incomplete,
// one lacking a value after its time and one lacking the time itself, and dropping them must not
// clear what "xE" added.
TEST(PuppetDefinitions, AnEventSetOfDroppedEntriesKeepsEarlierEvents) {
  TaggedDocument document = Visual("m");
  document.Key("a").OpenObject()
      .Key("xE").OpenArray().OpenArray().Signed(5).Double(0.1).Signed(2).Close().Close()
      .Key("yE").OpenArray().OpenArray().Signed(3).Double(0.1).Close().OpenArray().Signed(0).Close().Close()
      .Close();
  const implement_t::shared_t table = Read(std::move(document));
  const implement_t::anime_inf_t& anime = *Anime(*Find(table, 'M', u"v"), "a");
  ASSERT_EQ(anime.events.size(), 1u);
  const auto* hide = dynamic_cast<const hide_accessory_t*>(anime.events.begin()->second.get());
  ASSERT_TRUE(hide);
  EXPECT_EQ(hide->slot, 2);
}

// Expects animation "a" to exist with a trail event first; the reference cast throws if that event
// has another type. The result points into `table`, so callers pass a named table.
const implement_t::locus_param_t& Locus(const implement_t::shared_t& table) {
  const implement_t::anime_inf_t& anime = *Anime(*Find(table, 'M', u"v"), "a");
  return *dynamic_cast<const begin_locus_t&>(*anime.events.begin()->second).params;
}

// The alpha replaces the top byte of the colour, so 0x55 never shows. 0.5 gives 127.5, rounded to
// 0x80, while 2.0 and -1.0 are clamped to 0xFF and 0x00. Rates of 0 and -4 are raised to 1. Mode 6
// comes back as 2, which matches its low two bits, and 1 and 3 are unchanged.
TEST(PuppetDefinitions, TrailEventsFoldTheirAlphaIntoTheColour) {
  struct locus_case {
    double alpha;
    std::int64_t rate;
    std::int64_t uv_mode;
    std::uint32_t want_colour;
    std::int32_t want_rate;
    std::uint32_t want_mode;
  };
  for (const locus_case& c : {locus_case{0.5, 30, 6, 0x80123456u, 30, 2}, locus_case{2.0, 0, 1, 0xFF123456u, 1, 1},
                              locus_case{-1.0, -4, 3, 0x00123456u, 1, 3}}) {
    TaggedDocument document = Visual("m");
    document.Key("a").OpenObject().Key("xE").OpenArray().OpenArray().Signed(7).Double(0.0).Signed(-1).Double(2.0)
        .Unsigned(0x55123456u).Double(c.alpha).Signed(1).Double(0.25).Signed(2).Double(0.75).Double(3.0)
        .Signed(c.rate).String("tex").Signed(c.uv_mode).Close().Close().Close();
    const implement_t::shared_t table = Read(std::move(document));
    const implement_t::locus_param_t& locus = Locus(table);
    EXPECT_EQ(locus.colour, c.want_colour) << c.alpha;
    EXPECT_EQ(locus.sample_rate, c.want_rate);
    EXPECT_EQ(locus.uv_mode, c.want_mode);
    EXPECT_TRUE(locus.uv_mode_given);
    // The entry ends with the mode, so the repeat counts as not given.
    EXPECT_FALSE(locus.uv_repeat_given);
    EXPECT_EQ(Narrow(locus.texture), "tex");
    EXPECT_EQ(locus.duration, 2.0);
    EXPECT_EQ(locus.growth_scale, 3.0f);
  }
  // With just the kind and the time written, the remaining fields must hold their defaults,
  // including a duration that has no practical end and an opaque white colour.
  TaggedDocument defaults = Visual("m");
  defaults.Key("a").OpenObject().Key("xE").OpenArray().OpenArray().Signed(7).Double(0.0).Close().Close().Close();
  const implement_t::shared_t table = Read(std::move(defaults));
  const implement_t::locus_param_t& locus = Locus(table);
  EXPECT_EQ(locus.duration, DBL_MAX);
  EXPECT_EQ(locus.colour, 0xFFFFFFFFu);
  EXPECT_EQ(locus.fade_easing, 20);
  EXPECT_EQ(locus.sample_rate, 60);
  EXPECT_FALSE(locus.uv_mode_given);
}

// 4294967297 is 2^32 + 1, which would wrap to a plausible rate of 1 if its low 32 bits were taken;
// it has to saturate instead. -1e12 ends at the lower limit of 1, and 90.75 loses its fraction.
TEST(PuppetDefinitions, ATrailRateWrittenAsARealBeyondTheIntegersSaturates) {
  struct real_rate_case {
    double rate;
    std::int32_t want;
  };
  for (const real_rate_case& c : {real_rate_case{1e12, INT32_MAX}, real_rate_case{-1e12, 1},
                                  real_rate_case{4294967297.0, INT32_MAX}, real_rate_case{90.75, 90}}) {
    TaggedDocument document = Visual("m");
    document.Key("a").OpenObject().Key("xE").OpenArray().OpenArray().Signed(7).Double(0.0).Signed(-1).Double(2.0)
        .Unsigned(0x55123456u).Double(1.0).Signed(1).Double(0.25).Signed(2).Double(0.75).Double(3.0)
        .Double(c.rate).Close().Close().Close();
    const implement_t::shared_t table = Read(std::move(document));
    EXPECT_EQ(Locus(table).sample_rate, c.want) << c.rate;
  }
}

// The string and the nested array are skipped, and 4.7 is cut to 4. The second `.s` is a bare
// number that is appended, not a replacement, which gives 1, 4, 3.
TEST(PuppetDefinitions, ShadowPointsTakeOnlyNumbers) {
  TaggedDocument document = Visual("m");
  document.Key(".s").OpenArray().Signed(1).String("2").OpenArray().Signed(3).Close().Double(4.7).Close();
  document.Key(".s").Signed(3);
  const implement_t::shared_t table = Read(std::move(document));
  EXPECT_EQ(Find(table, 'M', u"v")->shadow_points, (std::vector<std::uint32_t>{1, 4, 3}));
}

// The first element names the material and the rest are faces, whose positions are preserved:
// null, and a face without frames, still take up an entry.
TEST(PuppetDefinitions, FaceTablesReadNamesAndFrameGroups) {
  TaggedDocument document = Visual("m");
  document.Key(".f").OpenArray().String("face").Null().String("smile")
      .OpenArray().OpenArray().String("a").String("b").Close()
          .OpenArray().OpenArray().Double(0.1).Signed(0).Signed(1).Close().OpenArray().Double(0.0).Signed(1).Close()
          .Close().Close()
      .OpenArray().String("x").OpenArray().Close().Close()
      .Close();
  const implement_t::shared_t table = Read(std::move(document));
  const face_table_t* faces = Find(table, 'M', u"v")->face_table.get();
  ASSERT_TRUE(faces);
  EXPECT_EQ(Narrow(faces->material_name), "face");
  ASSERT_EQ(faces->entries.size(), 4u);
  EXPECT_TRUE(std::holds_alternative<std::monostate>(faces->entries[0]));
  EXPECT_EQ(Narrow(std::get<wstring_t>(faces->entries[1])), "smile");
  const animated_face_t& animated = std::get<animated_face_t>(faces->entries[2]);
  EXPECT_EQ(animated.textures.size(), 2u);
  // A frame group is a duration followed by texture indices, with one frame for each index. The
  // group 0.1, 0, 1 gives two frames of 0.1, and the group with duration 0.0 adds none.
  ASSERT_EQ(animated.frames.size(), 2u);
  EXPECT_EQ(animated.frames[1].texture, 1);
  EXPECT_DOUBLE_EQ(animated.frames[1].duration, 0.1);
  EXPECT_TRUE(std::holds_alternative<std::monostate>(faces->entries[3])) << "a face without frames";
}

TEST(PuppetDefinitions, HostileDocumentsGiveEmptyOrPartialTables) {
  EXPECT_TRUE(read_puppet_definitions(nullptr, 0).empty());
  const std::uint8_t not_object[] = {0x08, 0x80};
  EXPECT_TRUE(read_puppet_definitions(not_object, sizeof not_object).empty());
  TaggedDocument nested = Visual("m");
  nested.Key("a").OpenObject().Key("xA");
  // The arrays are never closed. A reader that recursed once per level could exhaust the stack at
  // this depth; this one must return and still deliver the one kind, 'M'.
  for (int i = 0; i < 100000; ++i) nested.OpenArray();
  const std::string deep = nested.Bytes();
  EXPECT_EQ(read_puppet_definitions(reinterpret_cast<const std::uint8_t*>(deep.data()), deep.size()).size(), 1u);
}

class PuppetDefinitionCache : public test_support::ProgramFolderTest {};

TEST_F(PuppetDefinitionCache, TheTableIsSharedWhileHeldAndReadAgainAfter) {
  // The returned pointer is dropped at the end of this statement, so the empty table is not held
  // and the file written next gets read.
  EXPECT_TRUE(get_definitions()->empty()) << "a missing file gives an empty table";
  TaggedDocument document = Visual("m");
  document.Key(".l").String("hand");
  WriteLoose("data/btPuppet.dat", document.Bytes());
  std::shared_ptr<implement_t::shared_t> first = get_definitions();
  EXPECT_EQ(first->size(), 1u);
  // Compares the pointers, so this proves that one table is shared, not that two tables are equal.
  EXPECT_EQ(get_definitions(), first);
  WriteLoose("data/btPuppet.dat", "");
  EXPECT_EQ(get_definitions()->size(), 1u) << "still held";
  // Releases the last holder. The next call then has to read the file again and finds the emptied
  // one.
  first.reset();
  EXPECT_TRUE(get_definitions()->empty());
}

}  // namespace

}  // namespace definitions_test
