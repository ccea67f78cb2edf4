// The action request: its six forms with their defaults, the derived records, the floor item's
// copy, and the relay's speaker rule for items.
#include "battle/logic/action_context.h"

#include <gtest/gtest.h>

#include <functional>
#include <ostream>
#include <string>
#include <type_traits>

#include "battle/logic/support/logic_fixture.h"
#include "battle/unit/lower.h"

namespace logic_test {
namespace {

// A request's motion_skill may point into its own owned_skills, as the last test sets it up, so a
// memberwise copy would point into the other request's storage. These checks stop the build if
// copying or either assignment becomes possible.
static_assert(!std::is_copy_constructible_v<logic::action_context_t>);
static_assert(!std::is_copy_assignable_v<logic::action_context_t>);
static_assert(!std::is_move_assignable_v<logic::action_context_t>);

constexpr std::int32_t kNone = logic::action_context_t::no_item_index;
constexpr std::int32_t kFloorItemId = 0x02000007;

// Every field of a request the resolver reads, comparable as a whole.
struct request_fields_t {
  // These initialisers are themselves expectations: each form's case starts from them and
  // overrides only what the form sets. Changing one changes what is demanded of the forms that
  // leave the field alone.
  const tovrane::info::skillinf_t* skill = nullptr;
  const tovrane::info::skillinf_t* item_skill = nullptr;
  const tovrane::info::skillinf_t* motion_skill = nullptr;
  std::size_t owned_skills = 0;
  std::int32_t item_id = 0;
  // The object fields are held as plain addresses, so the comparison asks whether it is the same
  // object, not an equal one.
  const void* item_object = nullptr;
  std::int32_t item_index = kNone;
  std::int32_t item_copy_id = -1;  // -1: no copy
  std::int32_t source_id = 0;
  const void* source_info = nullptr;
  bool generic_announce = false;
  std::int32_t speaker_id = 0;
  bool takes_hold = true;
  bool automatic = false;
  const void* aim = nullptr;
  const void* item_handle = nullptr;
  std::int32_t subject_id = 0;
  std::int32_t food_item_id = 0;
  std::int32_t food_item_index = 0;
  bool suborder_hook = false;
  std::int32_t announce_text = 0;

  // The comparison is memberwise, so a new field takes part as soon as it is declared. FieldsOf
  // must fill it too, or it keeps its default on both sides and tells nothing.
  friend bool operator==(const request_fields_t&, const request_fields_t&) = default;
  // The pointers, owned_skills, speaker_id, automatic, suborder_hook and announce_text are
  // compared but not printed, so two sides that read alike in a failure message can still differ.
  friend std::ostream& operator<<(std::ostream& out, const request_fields_t& f) {
    return out << "{item " << f.item_id << " index " << f.item_index << " copy " << f.item_copy_id << " source "
               << f.source_id << " subject " << f.subject_id << " food " << f.food_item_id << "/"
               << f.food_item_index << " generic " << f.generic_announce << " hold " << f.takes_hold << "}";
  }
};

request_fields_t FieldsOf(const logic::action_context_t& request) {
  // The values are matched to request_fields_t by position, so both lists must keep one order. A
  // weak pointer that is unset or expired locks to null, a missing item copy becomes -1, and the
  // hook, which cannot be compared, is reduced to whether it is set.
  return {request.skill, request.item_skill, request.motion_skill, request.owned_skills.size(), request.item_id,
          request.item_object.lock().get(), request.item_index, request.item ? request.item->id : -1,
          request.source_id, request.source_info, request.generic_announce, request.speaker_id, request.takes_hold,
          request.automatic, request.aim.lock().get(), request.item_handle.get(), request.subject_id,
          request.food_item_id, request.food_item_index, static_cast<bool>(request.suborder_hook),
          request.announce_text};
}

class ActionRequest : public LogicTest {
 protected:
  // The caller gets the only owner of the item, and the test of an item already gone relies on
  // this. The stack of 3 lets the copy test tell the original state from a later stack of 1.
  std::shared_ptr<tovrane::battle::unit::litem_t> LayItem(std::int32_t id) {
    tovrane::battle::unit::lower_creation_record_t record;
    record.system = &system;
    record.id = tovrane::battle::unit::allocate_object_id(system.shared_counter);
    record.item.id = id;
    record.item.set_stack(3);
    return std::make_shared<tovrane::battle::unit::litem_t>(record);
  }

  // Both rows are fixture members so that their addresses stay fixed through a test, since
  // requests are checked by the address of the record they hold.
  const tovrane::info::skillinf_t skill = SkillRow(0x13000001, 2).Row();
  const tovrane::info::skillinf_t item_record = SkillRow(0x14000002, 1).Row();
};

TEST_F(ActionRequest, EachFormSetsItsFieldsAndLeavesTheRestAtTheirDefaults) {
  const auto aimed = Unit();
  const auto lying = LayItem(kFloorItemId);
  const auto handle = std::make_shared<int>(5);
  const tovrane::info::unitinf_t* const trap = tovrane::info::unitinf_find(unit_test::kObjectUnit);
  // The closures capture the test's locals by reference and run in the loop below, while those
  // locals still live.
  struct form_case_t {
    std::string name;
    std::function<logic::action_context_t()> make;
    std::function<void(request_fields_t&)> expect;  // applied to the defaults
  };
  // Argument order and types choose the form: an index before a record is a party item (b), while
  // a record before two numbers is a food conversion (f).
  const std::vector<form_case_t> cases = {
      {"(a) skill alone", [&] { return logic::action_context_t(&skill); },
       [&](request_fields_t& f) { f.skill = &skill; }},
      {"(a) skill aimed", [&] { return logic::action_context_t(&skill, 7, aimed, true); },
       [&](request_fields_t& f) {
         f.skill = &skill;
         f.subject_id = 7;
         f.aim = aimed.get();
         f.generic_announce = true;
       }},
      {"(b) party item", [&] { return logic::action_context_t(4, &item_record, 9); },
       [&](request_fields_t& f) {
         // The item's own record becomes the skill here and also supplies item_id; item_skill
         // stays null.
         f.skill = &item_record;
         f.item_id = item_record.id();
         f.item_index = 4;
         f.subject_id = 9;
       }},
      {"(c) floor item", [&] { return logic::action_context_t(lying, &skill, 3); },
       [&](request_fields_t& f) {
         // The id is read from the lying item, but this form makes no copy of it, so item_copy_id
         // stays at -1.
         f.skill = &skill;
         f.item_id = kFloorItemId;
         f.item_object = lying.get();
         f.subject_id = 3;
       }},
      {"(d) floor item with copy", [&] { return logic::action_context_t(lying, &skill, &item_record, handle); },
       [&](request_fields_t& f) {
         // Only this form fills both skill and item_skill, and it alone keeps a copy of the item
         // beside the reference to it.
         f.skill = &skill;
         f.item_skill = &item_record;
         f.item_id = kFloorItemId;
         f.item_object = lying.get();
         f.item_copy_id = kFloorItemId;
         f.item_handle = handle.get();
       }},
      {"(e) floor-object source", [&] { return logic::action_context_t(&skill, 0x20000011, trap, false); },
       [&](request_fields_t& f) {
         f.skill = &skill;
         f.source_id = 0x20000011;
         f.source_info = trap;
         f.takes_hold = false;
       }},
      {"(f) food conversion", [&] { return logic::action_context_t(&skill, kFloorItemId, 6); },
       [&](request_fields_t& f) {
         f.skill = &skill;
         // The food item has fields of its own: item_id stays 0 and item_index stays kNone, so the
         // request does not pass for the use of an item.
         f.food_item_id = kFloorItemId;
         f.food_item_index = 6;
       }},
  };
  for (const form_case_t& c : cases) {
    request_fields_t expected;
    c.expect(expected);
    const logic::action_context_t request = c.make();
    EXPECT_EQ(FieldsOf(request), expected) << c.name;
    // These three members are not part of request_fields_t, so they are checked apart, for each
    // form.
    EXPECT_FALSE(request.targets) << c.name;
    EXPECT_EQ(request.value, 0) << c.name;
    EXPECT_FALSE(request.queued) << c.name;
  }
}

// Index 0 is a real place among the party's items and must not be taken for "no item", which is
// no_item_index.
TEST_F(ActionRequest, ThePartysFirstItemKeepsIndexZero) {
  const logic::action_context_t request(0, &item_record, 0);
  EXPECT_EQ(request.item_index, 0);
  EXPECT_EQ(request.item_id, item_record.id());
}

TEST_F(ActionRequest, TheFloorItemsCopyDoesNotFollowALaterChange) {
  const auto lying = LayItem(kFloorItemId);
  const logic::action_context_t request(lying, &skill, &item_record, nullptr);
  // The changes go through the same object that the request refers to, after it was built. Only a
  // copy by value can still show the stack of 3 and the old id.
  lying->item.set_stack(1);
  lying->item.id = 0x02000008;
  ASSERT_TRUE(request.item);
  EXPECT_EQ(request.item->id, kFloorItemId);
  EXPECT_EQ(request.item->stack(), 3);
  EXPECT_EQ(request.item_id, kFloorItemId);
}

TEST_F(ActionRequest, AFloorItemAlreadyGoneLeavesNoItem) {
  // The temporary shared pointer dies at the end of this statement, so the constructor receives an
  // expired reference and must leave item_id at 0 and item empty.
  std::weak_ptr<tovrane::battle::unit::litem_t> gone = LayItem(kFloorItemId);
  const logic::action_context_t request(gone, &skill, &item_record, nullptr);
  EXPECT_EQ(request.item_id, 0);
  EXPECT_FALSE(request.item);
}

TEST_F(ActionRequest, TheEffectiveAndThePresentationRecords) {
  const tovrane::info::skillinf_t motion = SkillRow(0x13000003, 2).Row();
  // The records are added one at a time to show the precedence. The effective record is
  // item_skill, else skill; the presentation record is motion_skill, else item_skill, else skill.
  logic::action_context_t request(&skill);
  EXPECT_EQ(request.effective_skill(), &skill);
  EXPECT_EQ(request.presentation_skill(), &skill);
  request.item_skill = &item_record;
  EXPECT_EQ(request.effective_skill(), &item_record);
  EXPECT_EQ(request.presentation_skill(), &item_record);
  request.motion_skill = &motion;
  EXPECT_EQ(request.effective_skill(), &item_record);
  EXPECT_EQ(request.presentation_skill(), &motion);
}

TEST_F(ActionRequest, ItemsOfTwoPlayersAreAnnouncedAsTheOthers) {
  struct speaker_case_t {
    std::int32_t actor_info;
    std::int32_t skill_id;
    std::size_t players;
    std::int32_t speaker_before;
    std::int32_t speaker_after;
  };
  const std::int32_t kItem = 0x14000002;
  // With two players, 10 is announced as 20 and 20 as 10. The speaker stays 0 for a single player,
  // for an actor that is neither of the two (30), and for a skill id that is not an item's; a
  // speaker already set to 30 is kept.
  for (const speaker_case_t c : {speaker_case_t{10, kItem, 2, 0, 20}, speaker_case_t{20, kItem, 2, 0, 10},
                                 speaker_case_t{10, kItem, 1, 0, 0}, speaker_case_t{30, kItem, 2, 0, 0},
                                 speaker_case_t{10, 0x13000001, 2, 0, 0}, speaker_case_t{10, kItem, 2, 30, 30}}) {
    const auto actor = Unit();
    tovrane::info::unitinf_t info{};
    info.set_field<std::int32_t>(0, c.actor_info);
    actor->info = &info;
    const tovrane::info::skillinf_t row = SkillRow(c.skill_id, 1).Row();
    logic::action_context_t request(&row);
    request.speaker_id = c.speaker_before;
    logic::apply_item_speaker_rule(request, *actor, c.players);
    EXPECT_EQ(request.speaker_id, c.speaker_after) << c.actor_info << " " << c.players << " " << c.skill_id;
    // `info` is local to this pass and is destroyed before `actor`, so the pointer is cleared
    // before it can dangle.
    actor->info = nullptr;
  }
}

TEST_F(ActionRequest, TheHookAndTheOwnedCopiesBelongToTheRequest) {
  const auto kept = std::make_shared<int>(1);
  std::weak_ptr<int> watch = kept;
  {
    logic::action_context_t request(&skill);
    // `copy` refers to the element inside owned_skills, so motion_skill stays valid only while the
    // request keeps that element. The write at offset 8 changes the copy and not the fixture's
    // row.
    tovrane::info::skillinf_t& copy = request.owned_skills.emplace_back(skill);
    copy.set_field<std::int32_t>(8, 0x23000009);
    request.motion_skill = &copy;
    request.suborder_hook = [held = kept](logic::owned_suborders_t&) {};
    EXPECT_EQ(request.presentation_skill()->field<std::int32_t>(8), 0x23000009);
  }
  // The closure held a second owner of `kept`. A count of 1 shows that the request's destruction
  // released it.
  EXPECT_EQ(watch.use_count(), 1) << "the hook's capture went with the request";
}

}  // namespace
}  // namespace logic_test
