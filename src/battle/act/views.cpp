// The act unit views: construction from a battle unit, copies, and the HP change record.
#include "battle/act/views.h"

#include <cmath>
#include <utility>

#include "battle/act/unit_helpers.h"
#include "battle/unit/unit.h"

namespace tovrane::battle::act {

namespace {

// The condition that silences a unit.
constexpr std::int32_t silence_condition = 0x24000005;

// Gives each copied view its own record, so a change to one copy's record never reaches the other;
// null stays null.
template <class T>
std::unique_ptr<T> copy_owned(const std::unique_ptr<T>& from) {
  return from ? std::make_unique<T>(*from) : nullptr;
}

}  // namespace

// Takes a snapshot, so later changes to the battle unit don't show in the view. The master record
// is the exception: only its pointer is kept, so that record must outlive the view. Without one,
// `kind` is 0. `stopped_copy` reads the member `stopped`, which works because `stopped` is
// declared, and so initialised, before it.
detail::pre_unit_t::pre_unit_t(const battle::unit::unit_t& from)
    : unit(static_cast<gameid::UNIT_ID>(from.id)),
      kind(from.info != nullptr ? from.info->id() : 0),
      master_record(from.info),
      display(from.type),
      silenced(from.has_condition(silence_condition)),
      stopped(from.ai_stopped()),
      stopped_copy(stopped),
      state_flag(from.second_form),
      free(is_unit_free(from)) {}

detail::pre_unit_t::~pre_unit_t() = default;

// Both areas start at the unit's present place, so a unit that is never moved ends with them
// equal.
pre_unit_t::pre_unit_t(const battle::unit::unit_t& from)
    : detail::pre_unit_t(from), area_before(from.has_area_t::area), area_after(from.has_area_t::area) {}

// The source keeps its identity, areas and share in `owned`, and gives up only its containers.
// `unit_t`'s defaulted move goes through here, while `subject_t` and `pileup_t` declare only
// copies, so moving one of those copies it.
pre_unit_t::pre_unit_t(pre_unit_t&& other) noexcept
    : detail::pre_unit_t(other),
      area_before(other.area_before),
      area_after(other.area_after),
      owned(other.owned),
      voices(std::move(other.voices)),
      named(std::move(other.named)),
      voices_more(std::move(other.voices_more)),
      words(other.words),
      word_flag(other.word_flag) {}

pre_unit_t::~pre_unit_t() = default;

bool pre_unit_t::piled_up() const { return false; }

unit_t::unit_t(const battle::unit::unit_t& from) : pre_unit_t(from) {}

unit_t::~unit_t() = default;

bool unit_t::piled_up() const { return false; }

// `chain_key` is 0 for a unit without a controller.
user_t::user_t(const battle::unit::unit_t& from, const bool pause_after_turn, const bool conditions_dirty)
    : unit_t(from),
      general(from.general),
      facing(from.dir),
      chain_key(controller_plan_key(from)),
      pause_after_turn(pause_after_turn),
      conditions_dirty(conditions_dirty) {}

user_t::~user_t() = default;

// The pile record is duplicated but the chain is shared, so both copies walk the same entries. The
// duplicated record's weak `entry` still points to the original pile entry.
pre_subject_t::pre_subject_t(const pre_subject_t& other, detail::pre_unit_t* view)
    : turn_to(other.turn_to), pile(copy_owned(other.pile)), chain(other.chain), shown(other.shown), view(view) {}

pre_subject_t& pre_subject_t::operator=(const pre_subject_t& other) {
  if (this == &other) return *this;
  turn_to = other.turn_to;
  pile = copy_owned(other.pile);
  chain = other.chain;
  // `view` is left alone: it must go on pointing to the object that holds this part, not to the
  // source's.
  shown = other.shown;
  return *this;
}

pre_subject_t::~pre_subject_t() = default;

subject_t::subject_t() : pre_subject_t(this) {}

// `unit_t` is the first base, so it is already built when its address is handed on as the view.
subject_t::subject_t(const battle::unit::unit_t& from) : unit_t(from), pre_subject_t(this) {}

subject_t::subject_t(const subject_t& other)
    : unit_t(other),
      pre_subject_t(other, this),
      resources(copy_owned(other.resources)),
      critical(other.critical),
      excluded(other.excluded),
      evaded(other.evaded),
      result(other.result),
      missed_flag(other.missed_flag),
      spare_word(other.spare_word),
      alt_voice(other.alt_voice),
      fatal_blow(other.fatal_blow),
      reflected(other.reflected),
      capture(other.capture) {}

subject_t& subject_t::operator=(const subject_t& other) {
  if (this == &other) return *this;
  unit_t::operator=(other);
  pre_subject_t::operator=(other);
  resources = copy_owned(other.resources);
  critical = other.critical;
  excluded = other.excluded;
  evaded = other.evaded;
  result = other.result;
  missed_flag = other.missed_flag;
  spare_word = other.spare_word;
  alt_voice = other.alt_voice;
  fatal_blow = other.fatal_blow;
  reflected = other.reflected;
  capture = other.capture;
  return *this;
}

subject_t::~subject_t() = default;

// Only the subject's own record counts; a chain without one leaves this false.
bool subject_t::piled_up() const { return pile != nullptr; }

crash_timing_t::crash_timing_t(const crash_timing_t& other)
    : travel(other.travel),
      ratio(other.ratio),
      time(other.time),
      impact(other.impact),
      pile_more(copy_owned(other.pile_more)) {}

crash_timing_t& crash_timing_t::operator=(const crash_timing_t& other) {
  if (this == &other) return *this;
  travel = other.travel;
  ratio = other.ratio;
  time = other.time;
  impact = other.impact;
  pile_more = copy_owned(other.pile_more);
  return *this;
}

crash_timing_t::~crash_timing_t() = default;

pileup_t::pileup_t() : pre_subject_t(this) {}

pileup_t::pileup_t(const battle::unit::unit_t& from) : pre_unit_t(from), pre_subject_t(this) {}

pileup_t::pileup_t(const pileup_t& other)
    : pre_unit_t(other), pre_subject_t(other, this), crash_timing_t(other) {}

pileup_t::~pileup_t() = default;

// `pile_more` doesn't count here.
bool pileup_t::piled_up() const { return pile != nullptr; }

// Folds successive changes into one record. Changes of -30 (100 to 70) and -20 (70 to 50) leave
// before 100, after 50 and change -50. Copies of a view share `hp`, so adding through one shows in
// all of them.
void accumulate_hp_ex(unit_t& view, const double before, const double after, const double max, const double change,
                      const std::int32_t tag) {
  if (!view.hp) {
    view.hp = std::make_shared<hp_ex>(hp_ex{before, after, max, change, false, tag});
    return;
  }
  hp_ex& record = *view.hp;
  // A record that exists without a starting value takes it from this change; a value already set
  // is kept, as the figure must start from the first one.
  if (std::isnan(record.before)) record.before = before;
  record.after = after;
  record.max = max;
  record.tag = tag;
  record.change += change;
}

}  // namespace tovrane::battle::act
