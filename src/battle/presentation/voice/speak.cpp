// Voice lines: the busy times, the speaker node and its queues.
#include "battle/presentation/voice/speak.h"

#include <algorithm>
#include <utility>

#include "core/node/pre_shared.h"
#include "core/scene/core.h"
#include "core/sound/channel_volumes.h"
#include "core/sound/sound_player.h"
#include "tlib/sys/clock.h"

namespace tovrane::Interface {
namespace {

// A unit talks at least this long before its next queued line.
constexpr double line_spacing = 0.25;

// Held weakly, so this static does not keep the node alive once its owners have let go of it;
// speaker() then makes a new one.
std::weak_ptr<speak_t>& current_speaker() {
  static std::weak_ptr<speak_t> speaker;
  return speaker;
}

gameid::UNIT_ID unit_of(const sound::voice_t& request) { return static_cast<gameid::UNIT_ID>(request.speaker); }
std::int32_t kind_of(const sound::voice_t& request) { return static_cast<std::int32_t>(request.id); }

bool is_request(const sound::voice_t& request) { return request.speaker != 0 && request.id != 0; }

bool is_busy(const gameid::UNIT_ID unit, const double now) { return now < voice_busy_time(unit); }

// Lets the sound player choose and start one of the candidates; on success, the bookkeeping for
// the request it chose.
void play_one_of(core::core_t& core, const std::vector<sound::voice_t>& candidates, const voice_replies_t& replies) {
  const sound::voice_played_t played = sound::play_voice(candidates, 1.0f, 0.0f);
  // Without a buffer nothing was heard: the unit does not become busy and no reply follows.
  if (!played.buffer) return;
  const std::uint32_t key = sound::voice_t{played.id, played.variant, played.speaker}.key();
  const auto chosen = std::find_if(candidates.begin(), candidates.end(),
                                   [key](const sound::voice_t& request) { return request.key() == key; });
  // Should no candidate carry the played key, the first one is booked instead, so the list must
  // not be empty.
  const sound::voice_t& request = chosen != candidates.end() ? *chosen : candidates.front();
  voice_played(core, unit_of(request), kind_of(request), replies);
}

}  // namespace

bool is_immediate_voice(const std::int32_t kind) { return kind == 1 || (kind >= 3 && kind <= 14); }

double& voice_busy_time(const gameid::UNIT_ID unit) {
  static std::map<gameid::UNIT_ID, double> busy;
  // The first access inserts 0. Map entries do not move, so a reference stays valid while other
  // units are added; voice_played relies on that.
  return busy[unit];
}

speak_t& speaker(core::core_t& core) {
  std::shared_ptr<speak_t> living = current_speaker().lock();
  // A node can outlive its place in the holder list while someone still shares it; it is then
  // replaced like a dead one.
  if (!living || living->holder_list() == nullptr) {
    living = pre_shared::make<speak_t>(core);
    core.advance_list().add(living);
    suicider::adopt(core.holder_list(), living);
    current_speaker() = living;
  }
  return *living;
}

void speak(core::core_t& core, const sound::voice_t& request, const voice_replies_t& replies) {
  if (!is_request(request)) return;
  if (is_immediate_voice(kind_of(request))) {
    speak_now(core, request, replies);
    return;
  }
  speak_t& node = speaker(core);
  const gameid::UNIT_ID unit = unit_of(request);
  const auto queue = node.queues.find(unit);
  // The queue is checked as well as the busy time: a unit may be free already while older lines
  // wait for the next advance, and a new line must not overtake them.
  if (is_busy(unit, GetHighResolutionTime()) || queue != node.queues.end()) {
    node.queues[unit].push_back({{request}, replies});
    return;
  }
  speak_now(core, request, replies);
}

void speak_any(core::core_t& core, std::vector<sound::voice_t> requests, const voice_replies_t& replies) {
  std::erase_if(requests, [](const sound::voice_t& request) { return !is_request(request); });
  // Waiting lines move to the front and immediate ones to the back, so the tail can be played and
  // cut off. The rest still goes on below, so one call may start an immediate line and also one
  // for each free unit.
  const auto immediate = std::partition(requests.begin(), requests.end(), [](const sound::voice_t& request) {
    return !is_immediate_voice(kind_of(request));
  });
  if (immediate != requests.end()) {
    play_one_of(core, std::vector<sound::voice_t>(immediate, requests.end()), replies);
    requests.erase(immediate, requests.end());
  }
  if (requests.empty()) return;
  speak_t& node = speaker(core);
  std::map<gameid::UNIT_ID, std::vector<sound::voice_t>> by_unit;
  for (const sound::voice_t& request : requests) by_unit[unit_of(request)].push_back(request);
  const double now = GetHighResolutionTime();
  for (auto& [unit, candidates] : by_unit) {
    // The busy time is read anew for each unit, because a line played earlier in this loop may
    // have made a later unit busy with a reply.
    if (is_busy(unit, now) || node.queues.contains(unit)) {
      node.queues[unit].push_back({std::move(candidates), replies});
    } else {
      play_one_of(core, candidates, replies);
    }
  }
}

void speak_now(core::core_t& core, const sound::voice_t& request, const voice_replies_t& replies) {
  if (!is_request(request) || sound::scaled_voice_volume() <= 0 || sound::find_voice(request) == nullptr) return;
  play_one_of(core, {request}, replies);
}

void voice_played(core::core_t& core, const gameid::UNIT_ID unit, const std::int32_t kind,
                  const voice_replies_t& replies) {
  double& busy = voice_busy_time(unit);
  // The maximum keeps a later end that is already set. A line heard at 10.0 by a unit with busy
  // time 0 gives 10.25.
  busy = std::max(busy, GetHighResolutionTime() + line_spacing);
  if (kind == 33 || kind == 34) sound::play(u"sc025", 1.0f, 0.0f);
  // The set compares kinds only, so the other two members of this probe do not matter.
  const auto reply = replies.find(voice_reply_t{kind, gameid::UNIT_NONE, 0});
  if (reply == replies.end()) return;
  // The answering unit gets the same busy time before it speaks, so a reply that is not immediate
  // queues until the first line's time is over.
  voice_busy_time(reply->unit) = busy;
  const sound::voice_t answer{static_cast<std::uint32_t>(reply->reply_kind), 0, static_cast<std::uint32_t>(reply->unit)};
  // The empty reply set ends the exchange after one answer.
  speak(core, answer, {});
}

void speak_t::advance(const advancer::state_t& /*state*/) {
  const double now = GetHighResolutionTime();
  for (auto unit = queues.begin(); unit != queues.end();) {
    // A reply may queue behind this unit's lines; the map's entries stay where they are.
    while (!unit->second.empty() && !(now < voice_busy_time(unit->first))) {
      // The entry leaves the queue before it plays, because its reply may append to this same
      // deque. A line that is heard pushes the busy time past `now` and ends the loop; one that
      // fails leaves the unit free, so the next entry is tried in the same frame.
      entry_t entry = std::move(unit->second.front());
      unit->second.pop_front();
      play_one_of(*core, entry.candidates, entry.replies);
    }
    unit = unit->second.empty() ? queues.erase(unit) : std::next(unit);
  }
  if (queues.empty()) suicide();
}

}  // namespace tovrane::Interface
