// Touch areas and idle calls of standing pictures: a stand record names a layer and holds
// rectangles around it that call a script function when clicked, and idle triggers that call one
// when the reader has left the scene alone for their interval. Main thread only.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace tovrane::script {

// A rectangle in back-buffer pixels centred at this offset from the layer's position.
struct StandTouchArea {
  std::string function;
  std::int32_t x = 0, y = 0, w = 0, h = 0;
};

// A call after `interval` seconds without input; `remaining` counts down to it.
struct StandIdleTrigger {
  std::string function;
  double interval = 0.0;
  double remaining = 0.0;
};

// A free entry of `_stand_free`: a label and two values (given as one).
struct StandFreeEntry {
  std::string label;
  double value0 = 0.0, value1 = 0.0;
};

struct StandRecord {
  std::u16string name;  // the layer's
  std::vector<StandTouchArea> touches;
  std::vector<StandIdleTrigger> idle_triggers;
  std::vector<StandFreeEntry> free_entries;
};

// The records in the order they were made.
std::vector<StandRecord>& stand_records();
// The record of exactly that name (an empty name: the current object's), or null.
StandRecord* find_stand_record(const std::u16string& name);
// The record of that name, appended when there is none.
StandRecord& find_or_add_stand_record(const std::u16string& name);

// `_stand_touch`: a touch area on the stand. An x or y below 1 in magnitude is a fraction of the
// logical screen (1280 x 720); all four are then scaled to the back buffer and truncated.
void add_stand_touch(const std::u16string& name, const std::string& function, float x, float y, float w, float h);

// `_stand_free`: an entry {label, value, value} on the stand record of exactly that name (made
// when missing).
void add_stand_free(const std::u16string& name, const std::string& label, double value);

// Once a frame from the scene frame: while no menu is open, the scene is not held and the page
// does not wait for the reader, a click inside a touch area of a fully opaque stand calls its
// function, and the idle triggers count down or restart. A record whose layer is gone is dropped.
void check_stand_touches(double dt);

// Every record goes (the story reset).
void clear_touch_areas();

}  // namespace tovrane::script
