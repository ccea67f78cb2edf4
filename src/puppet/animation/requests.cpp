// Animation requests: the puppet plays the highest live request; a direct play goes first and
// then hands back to the requests.
#include <algorithm>
#include <cmath>

#include "puppet/animation/player.h"
#include "puppet/definitions/definition.h"
#include "puppet/face/face_table.h"

namespace tovrane::puppet {

namespace {

// While `timing` is set the timeline may not be laid out yet, so the raw parts are counted;
// without it the timeline itself must hold something.
bool has_parts(const implement_t::anime_inf_t& anime) {
  if (!anime.timing) return !anime.timeline.empty();
  return anime.timing->parts && !anime.timing->parts->empty();
}

implement_t::anime_inf_t* with_parts(anime_table_t& table, const string_t& key) {
  const auto found = table.find(key);
  return found != table.end() && found->second && has_parts(*found->second) ? found->second.get() : nullptr;
}

// Two requests match when swapping them would change nothing in what plays. A request with a
// callable matches no other, however alike the rest is.
bool equivalent(const implement_t::passive_t& a, const implement_t::passive_t& b) {
  return a.loop == b.loop && a.repeat == b.repeat && a.face == b.face && a.face_fixed == b.face_fixed &&
         a.priority == b.priority && a.key == b.key && !a.callable && !b.callable;
}

}  // namespace

void drop_expired_passives(std::deque<std::weak_ptr<implement_t::passive_t>>& requests) {
  std::erase_if(requests, [](const auto& request) { return request.expired(); });
}

// Highest priority first. The sort is stable and set_anime pushes to the front, so among equal
// priorities the newest request leads: 5 (new), 5 (old), 7 becomes 7, 5 (new), 5 (old). Expired
// entries rank lowest.
void sort_passives(std::deque<std::weak_ptr<implement_t::passive_t>>& requests) {
  const auto priority = [](const std::weak_ptr<implement_t::passive_t>& request) {
    const auto live = request.lock();
    return live ? live->priority : std::numeric_limits<std::int32_t>::min();
  };
  std::stable_sort(requests.begin(), requests.end(),
                   [&priority](const auto& a, const auto& b) { return priority(a) > priority(b); });
}

// The generation also moves when the player is set to null, so comparing it before and after a
// call shows whether the player was exchanged meanwhile.
void implement_t::replace_player(std::unique_ptr<player_t> player) {
  ++player_generation_;
  player_ = std::move(player);
}

// `requests_` holds weak pointers, so the caller must keep the returned request for as long as the
// animation should stay wanted.
std::shared_ptr<implement_t::passive_t> implement_t::set_anime(const string_t& key, const callable_t* callable,
                                                               const std::int32_t priority, const bool loop,
                                                               const bool force_new, const std::int32_t face,
                                                               const bool face_fixed) {
  // An empty key yields a request that is never queued, so callers can hold the result without a
  // null check.
  if (key.empty()) return std::make_shared<passive_t>();
  if (!force_new) {
    for (const auto& entry : requests_) {
      auto live = entry.lock();
      // Face and callable are not compared: a reused request keeps the ones it was made with.
      if (live && live->loop == loop && live->priority == priority && live->key == key) return live;
    }
  }
  auto request = std::make_shared<passive_t>();
  request->key = key;
  request->face = face;
  request->face_fixed = face_fixed;
  if (callable != nullptr) request->callable = callable->copy();
  request->priority = priority;
  request->loop = loop;
  request->repeat = loop;
  requests_.push_front(request);
  requests_changed_ = true;
  // A direct play is not interrupted; plaied() selects from the requests when its end mark comes.
  if (!player_ || !player_->direct) select_anime(false);
  return request;
}

void implement_t::select_anime(const bool force) {
  if (player_) player_->direct = false;
  if (requests_changed_) {
    requests_changed_ = false;
    drop_expired_passives(requests_);
    sort_passives(requests_);
  }
  auto current = current_request_.lock();
  // Each pass either returns or erases the entry at `i`, so the index never has to move and the
  // loop ends when the queue is empty.
  for (std::size_t i = 0; i < requests_.size();) {
    const auto request = requests_[i].lock();
    if (!request) {
      requests_.erase(requests_.begin() + static_cast<std::ptrdiff_t>(i));
      continue;
    }
    // Without force, a best request that is current or equivalent ends the search with no new
    // player, so a second caller asking for the same thing does not restart the animation.
    if (current && !force && (request == current || equivalent(*request, *current))) return;
    anime_inf_t* const anime = find_anime(request->key, true);
    if (anime != nullptr) {
      replace_player(std::make_unique<player_t>(*anime, false, request->loop, request->repeat, request, 0.0));
      player_->key = request->key;
      if (start_anime(*anime, request->face, request->face_fixed)) {
        current_request_ = request;
        return;
      }
    }
    // The request cannot play: forget it, and what played before was replaced.
    requests_.erase(requests_.begin() + static_cast<std::ptrdiff_t>(i));
    // Without this reset, a lower entry that matches the old current request would return above
    // and never get a player of its own.
    current.reset();
  }
  replace_player(nullptr);
  if (holder_) holder_->stop();
  current_request_.reset();
}

// Null comes back just for a missing definition or an empty key. Otherwise the search goes from
// the puppet's own table to the common definition, then to an animation made from the key; `loop`
// matters for the made one alone.
implement_t::anime_inf_t* implement_t::find_anime(const string_t& key, const bool loop) {
  if (definition_ == nullptr || key.empty()) return nullptr;
  anime_inf_t* anime = with_parts(definition_->animations, key);
  if (anime == nullptr) {
    // The kind's common definition (the empty name) lends its animation.
    const auto of_kind = definitions_->find(kind_);
    if (of_kind != definitions_->end()) {
      const auto common = of_kind->second.find(wstring_t());
      // When the puppet already uses the common definition there is nothing further to borrow.
      if (common != of_kind->second.end() && &common->second != definition_) {
        if (with_parts(common->second.animations, key) != nullptr) {
          auto shared = common->second.animations.find(key)->second;
          // Both tables now share one object, and an own entry without parts is overwritten, so
          // the next lookup succeeds at the first step.
          definition_->animations[key] = shared;
          anime = shared.get();
        }
      }
    }
  }
  if (anime == nullptr) {
    // Looping and single plays need different parts, hence two tables: the looping part is just
    // named, the single one also carries a count of 1, which plaied() passes to play_repeat.
    anime_table_t& made = loop ? definition_->made_looping_animations : definition_->made_animations;
    auto& entry = made[key];
    if (!entry) {
      entry = std::make_shared<anime_inf_t>();
      anime_part_t part;
      part.flags = loop ? anime_part_named : anime_part_named | anime_part_counted;
      part.value = loop ? std::variant<double, std::int32_t>(0.0) : std::variant<double, std::int32_t>(1);
      part.name = key;
      entry->timing->parts = std::make_shared<const std::vector<anime_part_t>>(std::vector<anime_part_t>{part});
    }
    anime = entry.get();
  }
  if (anime->timing) {
    build_timeline(*anime, [this](const string_t& name) { return holder_ ? holder_->anime_length(name) : 0.0; });
  }
  return anime;
}

// Expects `player_` to be set for this animation already. False means that no part started at time
// zero, which callers treat as an animation that cannot play.
bool implement_t::start_anime(anime_inf_t& anime, const std::int32_t face, const bool face_fixed) {
  if (face_) face_->set_anime_face(face, face_fixed);
  anime_pull_override_ = anime.pull_override;
  // A NaN override stands for none, and the puppet's base pull applies.
  set_effective_base_pull(std::isnan(anime_pull_override_) ? base_pull_ : anime_pull_override_);
  if (player_->direct) {
    follow_up_hold_.reset();
    if (!anime.follow_up_name.empty()) {
      auto follow_up = std::make_unique<follow_up_hold_t>();
      // The player is direct here, so set_anime only queues the follow-up. The hold then keeps the
      // request, whose entry in the queue is weak.
      follow_up->request =
          set_anime(anime.follow_up_name, nullptr, 0, false, false, anime.follow_up_face, anime.follow_up_flag);
      follow_up->remaining = 0.1;
      follow_up_hold_ = std::move(follow_up);
    }
  }
  return player_->advance(0.0, owner_, *this);
}

// The pointer leads into the animation's own data and is null only when no animation was found;
// the flag tells whether the play started.
std::pair<bool, const double*> implement_t::play(const string_t& key, const std::int32_t face, const bool face_fixed,
                                                 const double minimum) {
  anime_inf_t* const anime = find_anime(key, false);
  if (anime == nullptr) return {false, nullptr};
  replace_player(std::make_unique<player_t>(*anime, true, false, false, std::weak_ptr<passive_t>(), minimum));
  player_->key = key;
  if (start_anime(*anime, face, face_fixed)) {
    // Forgotten so that the selection at the end of this play starts the best request afresh
    // instead of matching it as current.
    current_request_.reset();
    return {true, &anime->prepared_l};
  }
  select_anime(false);
  return {false, &anime->prepared_l};
}

void implement_t::copy_animation_from(const implement_t& source) {
  const player_t* const playing = source.player_.get();
  if (playing == nullptr || playing->key.empty()) return;
  anime_inf_t* const anime = find_anime(playing->key, playing->loop || playing->repeat);
  if (anime == nullptr) return;
  const std::shared_ptr<passive_t> request = source.current_request();
  replace_player(
      std::make_unique<player_t>(*anime, true, playing->loop, playing->repeat, std::weak_ptr<passive_t>(), 0.0));
  player_->key = playing->key;
  // Must precede start_anime, whose zero step could already fire events. With the source at 1.5,
  // events at 0.2 and 1.5 go and one at 1.6 stays.
  player_->skip_events_through(playing->clock());
  if (!start_anime(*anime, request ? request->face : -1, request && request->face_fixed)) {
    select_anime(false);
    return;
  }
  const double behind = playing->clock() - player_->clock();
  if (!(behind > 0.0) || !player_) return;
  player_->advance(behind, owner_, *this);
  update(nullptr, behind);
}

// The length is the last time on the timeline. Asking for an unknown key also creates and keeps a
// made animation for it.
double implement_t::anime_length(const string_t& key) {
  const anime_inf_t* const anime = find_anime(key, false);
  return anime == nullptr || anime->timeline.empty() ? 0.0 : anime->timeline.rbegin()->first;
}

// A null part is the end mark. Handling it can destroy the current player, so nothing after that
// may rely on the old one.
bool implement_t::plaied(const anime_part_t* part) {
  if (part == nullptr) {
    if (player_ && player_->direct) {
      select_anime(false);
    } else if (player_ && player_->repeat) {
      // Forced, because the request to restart is usually the current one and would otherwise be
      // left alone.
      select_anime(true);
    } else {
      // `current_request_` stays, so a later unforced selection does not replay the finished
      // request while it lives and leads the queue.
      replace_player(nullptr);
      if (holder_) holder_->stop();
    }
    return false;
  }
  if (!holder_) return false;
  // An unnamed part stops the holder yet counts as started, so an animation may begin with one.
  if ((part->flags & anime_part_named) == 0) {
    holder_->stop();
    return true;
  }
  const bool ranged = (part->flags & anime_part_ranged) != 0;
  if ((part->flags & anime_part_counted) != 0) {
    const auto count = std::visit(
        [](const auto v) {
          const double value = static_cast<double>(v);
          // Limited before the cast, as converting a double outside the integer's range is
          // undefined: 3.7 gives 3, 1e12 gives 2147483647, NaN gives 0.
          return std::isnan(value) ? 0 : static_cast<std::int32_t>(std::clamp(value, -2147483648.0, 2147483647.0));
        },
        part->value);
    return holder_->play_repeat(part->name, part->second_time, ranged ? part->first_time : 0.0, count);
  }
  if (ranged) return holder_->play_range(part->name, part->second_time, part->first_time);
  return holder_->play(part->name, part->second_time, player_ && player_->loop);
}

}  // namespace tovrane::puppet
