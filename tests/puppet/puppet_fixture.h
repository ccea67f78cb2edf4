// A puppet over a holder that records what it is asked to play, with definitions made in code.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "puppet/definitions/definition.h"
#include "puppet/holders/holder.h"
#include "puppet/implement/implement.h"
#include "puppet/implement/puppet.h"

namespace tovrane::puppet::test {

// A point that stays where it was put.
class FixedLocater final : public locater_t {
 public:
  // The matrix is built once, here. Changing at_ later moves position() and translation() but
  // leaves matrix() at the old place, so make a new locater to move the point.
  explicit FixedLocater(const D3DXVECTOR3& at) : at_(at) { D3DXMatrixTranslation(&matrix_, at.x, at.y, at.z); }
  // This and the getters below return pointers into the locater itself, which are valid as long as
  // it lives.
  const D3DXMATRIX* matrix() override { return &matrix_; }
  const D3DXVECTOR3* position() override { return &at_; }
  const D3DXVECTOR3* direction() override { return &direction_; }
  const D3DXVECTOR3* scale() override { return &scale_; }
  const D3DXQUATERNION* rotation() override { return &rotation_; }
  const D3DXVECTOR3* translation() override { return &at_; }
  // Succeeds for every point, since the parts are stored and not computed. All three targets must
  // be valid pointers.
  bool decompose(D3DXVECTOR3* scale, D3DXQUATERNION* rotation, D3DXVECTOR3* translation) override {
    *scale = scale_;
    *rotation = rotation_;
    *translation = at_;
    return true;
  }
  std::unique_ptr<locater_t> copy() const override { return std::make_unique<FixedLocater>(at_); }
  D3DXVECTOR3 at_;

 private:
  D3DXMATRIX matrix_;
  D3DXVECTOR3 direction_{0.0f, 0.0f, -1.0f};
  D3DXVECTOR3 scale_{1.0f, 1.0f, 1.0f};
  D3DXQUATERNION rotation_{0.0f, 0.0f, 0.0f, 1.0f};
};

// Stands in for a real holder: plays are answered from the tables a test fills in, and the
// requests go to a log the test keeps.
class RecordingHolder final : public holder_t {
 public:
  // Shared by a holder and its clones, and still readable after they are gone. Steps and calls are
  // in separate lists, so their order relative to each other is not recorded.
  struct log_t {
    std::vector<std::string> calls;
    std::vector<double> updates;
  };
  explicit RecordingHolder(std::shared_ptr<log_t> log, std::int32_t rate = 60) : log_(std::move(log)), rate_(rate) {}

  std::map<std::string, double> lengths;  // a name not listed cannot be played
  std::map<std::string, D3DXVECTOR3> points;  // the named points it has

  std::int32_t frame_rate() const override { return rate_; }
  void update(double step) override { log_->updates.push_back(step); }
  // An unlisted name has the length 0.0. The key is a std::string, so the spelling must match in
  // case, although string_t names compare without it.
  double anime_length(const string_t& name) override {
    const auto found = lengths.find(name.c_str());
    return found == lengths.end() ? 0.0 : found->second;
  }
  // Logs for example "play RUN loop", or "play RUN" without the loop. The second argument is not
  // recorded.
  bool play(const string_t& name, double, bool loop) override {
    return record(std::string("play ") + name.c_str() + (loop ? " loop" : ""), name);
  }
  // The start is written by std::to_string with six decimals, so 0.5 appears as "range RUN
  // 0.500000".
  bool play_range(const string_t& name, double, double first) override {
    return record(std::string("range ") + name.c_str() + " " + std::to_string(first), name);
  }
  // Records the count but not the start: three rounds give "repeat RUN 3" wherever they begin.
  bool play_repeat(const string_t& name, double, double, std::int32_t count) override {
    return record(std::string("repeat ") + name.c_str() + " " + std::to_string(count), name);
  }
  void stop() override { log_->calls.push_back("stop"); }
  std::unique_ptr<locater_t> get_locater(std::weak_ptr<const void>, const char* name) override {
    const auto found = points.find(name);
    if (found == points.end()) return nullptr;
    return std::make_unique<FixedLocater>(found->second);
  }
  void switch_lights(bool before) override { log_->calls.push_back(before ? "lights before" : "lights after"); }
  // The copy writes to the same log and gets its own copies of both tables. The placed values are
  // not taken over and begin at zero.
  std::unique_ptr<holder_t> clone() const override {
    auto copy = std::make_unique<RecordingHolder>(log_, rate_);
    copy->lengths = lengths;
    copy->points = points;
    return copy;
  }
  // Keeps the latest placement, overwriting the one before, and leaves no trace in the log.
  void place(const render::state_t*, const D3DXVECTOR3& position, const D3DXVECTOR2& extents, float, float, float,
             std::uint32_t colour) override {
    placed_colour = colour;
    placed_position = position;
    placed_extents = extents;
  }
  std::uint32_t placed_colour = 0;
  D3DXVECTOR3 placed_position{};
  D3DXVECTOR2 placed_extents{};

 private:
  bool record(std::string call, const string_t& name) {
    // Logged before the name is looked up, so a refused play appears in the log too.
    log_->calls.push_back(std::move(call));
    return lengths.count(name.c_str()) != 0;
  }
  std::shared_ptr<log_t> log_;
  std::int32_t rate_;
};

// Makes one part of an animation for Definitions::add(). A null name leaves the part's name as it
// was constructed.
inline anime_part_t Part(std::int32_t flags, const char* name, double value = 0.0, double first = 0.0) {
  anime_part_t part;
  part.flags = flags;
  if (flags & anime_part_counted) {
    // A counted part stores its value as a 32-bit integer and other parts store a double. The cast
    // drops the fraction, so 2.7 becomes 2.
    part.value = static_cast<std::int32_t>(value);
  } else {
    part.value = value;
  }
  part.first_time = first;
  if (name != nullptr) part.name = string_t(name);
  return part;
}

// Holds the shared definitions and the test visual 'S' "rec" while it lives.
struct Definitions {
  // The table is the one the program shares, so it is emptied before use and again at the end. Two
  // of these alive at once would wipe each other's entries.
  Definitions() : table(get_definitions()) { table->clear(); (*table)['S'][wstring_t(u"rec")]; }
  ~Definitions() { table->clear(); }
  // Creates the entry if it is not there. The reference ends when the table is cleared.
  definition_t& rec() { return (*table)['S'][wstring_t(u"rec")]; }
  void add(const char* name, std::vector<anime_part_t> parts) {
    auto anime = std::make_shared<implement_t::anime_inf_t>();
    anime->timing->parts = std::make_shared<const std::vector<anime_part_t>>(std::move(parts));
    // Adding a name a second time replaces the earlier animation.
    rec().animations[string_t(name)] = anime;
  }
  std::shared_ptr<implement_t::shared_t> table;
};

// A listed-nowhere puppet of "rec" over a recording holder.
inline std::shared_ptr<puppet_t> MakePuppet(const std::shared_ptr<RecordingHolder::log_t>& log,
                                            const std::map<std::string, double>& lengths, std::int32_t rate = 60,
                                            const std::map<std::string, D3DXVECTOR3>& points = {},
                                            float scale = 1.0f, core::core_t* core = nullptr) {
  // The tables are filled while the holder is still at hand, because it is moved into the
  // implementation below. Afterwards a test reaches it through the puppet.
  auto holder = std::make_unique<RecordingHolder>(log, rate);
  holder->lengths = lengths;
  holder->points = points;
  auto implementation =
      std::make_shared<implement_t>(nullptr, core, 'S', wstring_t(u"rec"), scale, false, std::move(holder));
  return std::make_shared<puppet_t>(implementation);
}

}  // namespace tovrane::puppet::test
