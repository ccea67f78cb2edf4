// The root of everything that stands or lies on a battle floor: its id, master records, visual
// and the virtual operations every object has (names, labels, event entries, area).
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <vector>

#include "battle/stratum/grid_types.h"
#include "data/info/unit_records.h"
#include "tlib/noncopyable.h"
#include "tlib/tagged/tagged_writer.h"
#include "tlib/text/basic_string.h"

namespace tovrane::battle {
class system_t;
}

namespace tovrane::battle::unit {

struct visual_t;
using id_map_t = std::map<std::int32_t, std::int32_t>;

// One event an object offers: its current master id, an argument (0) and the kind asked for.
struct event_entry_t {
  std::int32_t id = 0;
  std::int32_t arg = 0;
  std::int32_t kind = 0;
};
static_assert(sizeof(event_entry_t) == 12);

class object_t : public tovrane::noncopyable, public std::enable_shared_from_this<object_t> {
 public:
  object_t(system_t* system, std::int32_t id, const info::unitinf_t* info, std::shared_ptr<const visual_t> visual);
  virtual ~object_t();

  virtual void write(value_writer& writer) const;
  virtual void relink(const id_map_t& ids, std::int32_t arg);
  virtual void update_actor();
  virtual basic_string_t<char16_t> name() const;
  virtual basic_string_t<char16_t> full_name() const;
  virtual basic_string_t<char16_t> label() const;
  virtual std::vector<event_entry_t> event_entries(std::int32_t kind, std::int32_t arg) const;
  virtual void append_event_entries(std::vector<event_entry_t>& out, std::int32_t kind, std::int32_t arg) const;
  virtual bool event_allowed(std::int32_t kind) const;
  virtual h_rect_t<int> area() const = 0;
  virtual bool can_act() const;

  system_t* system = nullptr;  // the owning battle; outlives the object
  std::int32_t id = 0;
  std::shared_ptr<const visual_t> visual;
  const info::unitinf_t* base_info = nullptr;  // master records live until the tables reset
  const info::unitinf_t* info = nullptr;
  // Alive while the object's figure is hidden; the hide suborder refers to it weakly and the
  // show hands it to a discard, so the figure returns when the playback lets it go.
  std::shared_ptr<std::int32_t> figure_token;
};

// Object ids carry 0x20 in their top byte and repeat after 2^24 allocations.
std::int32_t allocate_object_id(std::uint32_t& counter);

// A cell coordinate read from a backup lies within 2^24 of the origin: far beyond any floor and
// far from the 32-bit ends, so a cell plus a size or a step never overflows. A record holding a
// cell beyond is refused.
inline constexpr std::int32_t stored_cell_limit = 1 << 24;
inline bool stored_cell_in_range(std::int32_t value) { return value >= -stored_cell_limit && value <= stored_cell_limit; }

}  // namespace tovrane::battle::unit
