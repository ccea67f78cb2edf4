// What the 3D part of a scene needs of the 3D field scene, which lives in a library above the
// core: the field map (`CFieldMap`) with its reference count, its loader, render and advance,
// the process-wide render-pass hook, the model-table hold, and the field objects (a name and
// a 3D object each). The field library installs its services at start-up; until then no scene
// has a field and a draw takes the path without one. Main thread only.
#pragma once

#include <cstdint>
#include <string>

#include "fieldbase/field_setting.h"
#include "platform/d3d9/d3d9.h"

namespace tovrane {
class D3DObject;
}

namespace tovrane::core {

// Called by every field render once per pass (1 to 15) with its phase; true to go on.
using field_pass_hook_t = bool (*)(std::int32_t pass, std::int32_t phase, void* receiver);
// Called around one field object's drawing in each pass; the result is not used.
using object_pass_hook_t = std::int32_t (*)(bool on, std::int32_t pass, void* receiver);

// A field map: created with one reference, deleted when the last one goes.
class field_map_t {
 public:
  virtual void add_ref() = 0;
  virtual void release() = 0;

 protected:
  ~field_map_t() = default;
};

// A reference-counted object placed in a field.
class field_object_t {
 public:
  virtual void add_ref() = 0;
  virtual void release() = 0;
  virtual const std::u16string& name() const = 0;
  // The object's model, or null.
  virtual D3DObject* object() const = 0;
  // Zeroes the two values the object keeps for its owner; called before a field load drops it.
  virtual void clear_owner_values() = 0;
  // The hook called around this object's drawing in each pass (null removes it).
  virtual void set_pass_hook(object_pass_hook_t hook, void* receiver) = 0;

 protected:
  ~field_object_t() = default;
};

class field_scene_t {
 public:
  virtual ~field_scene_t() = default;
  // A new, empty field map holding one reference.
  virtual field_map_t* create_map() = 0;
  // Draws the map with the settings into the viewport in its passes 1 to 15, calling `hook`
  // with `receiver` at each pass.
  virtual void render(field_map_t& map, const SFieldSetting& settings, const D3DVIEWPORT9& viewport,
                      field_pass_hook_t hook, void* receiver) = 0;
  virtual void advance(field_map_t& map, double seconds) = 0;
  // The process-wide pass hook every field render calls (null removes it).
  virtual void set_global_pass_hook(field_pass_hook_t hook, void* receiver) = 0;
  // The model-table hold: while set, recomputing the shared model table does nothing.
  virtual bool model_table_hold() const = 0;
  virtual void set_model_table_hold(bool hold) = 0;
  virtual void recompute_model_table() = 0;
};

// The installed field scene, or null.
field_scene_t* field_scene();
// Installs the field scene's services (null removes them); the caller keeps them alive.
void install_field_scene(field_scene_t* scene);

// Holds the field scene's model-table update for its lifetime; when nothing held it before,
// the table is recomputed once at the end.
class model_table_hold_t {
 public:
  model_table_hold_t();
  ~model_table_hold_t();
  model_table_hold_t(const model_table_hold_t&) = delete;
  model_table_hold_t& operator=(const model_table_hold_t&) = delete;

 private:
  bool was_held_ = false;
};

}  // namespace tovrane::core
