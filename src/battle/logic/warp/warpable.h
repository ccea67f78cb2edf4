// Warps: for one action a unit that follows another (the mover) stands on the place recorded for
// the unit it follows. A request (`warpable_t`) describes the move and the tests that allow it;
// a warp in progress (`warping_t`) holds the mover on the borrowed place until it is located at
// the end of the action, or when its last owner lets it go. Main thread only.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "battle/stratum/grid_types.h"
#include "battle/unit/unit.h"
#include "data/info/skill_records.h"
#include "data/state/tables/global_object.h"

namespace tovrane::battle::logic {

// A top-left cell and a facing (0-7, -1 none); x = y = 0x80000000 is no cell.
struct warp_place_t {
  std::int32_t x = stratum::grid_none;
  std::int32_t y = stratum::grid_none;
  std::int32_t facing = -1;
  friend bool operator==(const warp_place_t&, const warp_place_t&) = default;
};

// The place a warp leaves and the place it borrows.
class warp_locate_t {
 public:
  virtual ~warp_locate_t() = default;
  warp_place_t from_edge;
  warp_place_t to_edge;
};

// A warp in progress: made by a request, shared by its makers, it moves its mover onto
// `to_edge` when made and to its final place when located (at the latest when it goes).
class warping_t : public warp_locate_t {
 public:
  warping_t(const warp_locate_t& edges, std::weak_ptr<unit::unit_t> target, std::weak_ptr<unit::unit_t> mover);
  ~warping_t() override;
  warping_t(const warping_t&) = delete;
  warping_t& operator=(const warping_t&) = delete;

  // Puts a live mover's rectangle on the place's cell and turns it to the place's facing.
  void place(const warp_place_t& where);
  // Back to `from_edge`, onto the unit the mover is linked to, or onto its link record's cell;
  // the mover is let go after, so a second locate does nothing.
  void locate();
  std::shared_ptr<unit::unit_t> target() const { return target_.lock(); }

 private:
  std::weak_ptr<unit::unit_t> target_;
  std::weak_ptr<unit::unit_t> mover_;
};

// A skill the action choice may pick: the record (its first word the skill id) and what the
// choice keeps with it.
struct warp_skill_candidate_t {
  const info::skillinf_t* record = nullptr;
  std::int32_t value = 0;
  std::uint8_t mark = 0;
};

// The NPC turn's warp request. The default request is free (every skill allowed) and never
// warps; the others borrow the place the turn-tracking record holds for their target.
class warpable_t : public warp_locate_t {
 public:
  // Selects the constructor that borrows the player's own recorded place.
  struct player_place_t {};

  warpable_t();
  warpable_t(const std::shared_ptr<unit::unit_t>& target, const std::shared_ptr<unit::unit_t>& mover);
  warpable_t(player_place_t, const std::shared_ptr<unit::unit_t>& player, const std::shared_ptr<unit::unit_t>& mover);

  bool is_active() const { return active; }
  // The live warp made from this request, else a new one; null when not active.
  std::shared_ptr<warping_t> get_warping();
  // The unit when it is the live mover, else null.
  unit::unit_t* is_mover(unit::unit_t& unit) const;
  // Whether the unit, the mover, may take the warp now.
  bool may_warp(unit::unit_t& unit) const;
  // Free requests allow every skill; the others a foe skill (byte 84 bit 5) without byte 81 bit 1.
  bool allows_skill(const unit::unit_t& unit, const info::skillinf_t& row) const;

  data::global_object_t& tracking;
  std::weak_ptr<unit::unit_t> target;
  std::weak_ptr<unit::unit_t> mover;
  std::weak_ptr<warping_t> warping;
  bool free = true;
  bool active = false;
};

// Removes every candidate whose skill has no row in the skill table or is not a foe skill
// without byte 81 bit 1; the others keep their order.
void filter_warp_skills(const warpable_t& request, std::vector<warp_skill_candidate_t>& candidates);

// The (cell index, facing) of the tracking record as a place: an index outside the grid gives no
// cell, with the facing kept.
warp_place_t recorded_place(std::uint32_t cell_index, std::int32_t facing);

}  // namespace tovrane::battle::logic
