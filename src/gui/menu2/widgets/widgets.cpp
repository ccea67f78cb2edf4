// The widget registry's order: registration, moves between places and groups, focus.
#include "gui/menu2/widgets/widgets.h"

#include "gui/menu2/base/global_lock.h"
#include "gui/menu2/test_controls.h"

namespace menu2 {

CWidgets& CWidgets::instance() {
  // Since the registry is never deleted, a widget destroyed during static teardown can still
  // unregister.
  static CWidgets* const registry = new CWidgets();  // lives to process exit
  return *registry;
}

// Nested calls take the global lock again (FocusStep holds it while calling GetTop and
// MoveToFront), so it has to be re-entrant.
void CWidgets::Register(CWidget* const w) {
  const global_lock_scope_t lock;
  if (!Contains(w)) entries.push_front({w, 0});
  dirty = 1;
  BumpChange();
  OnInsert();
  // A widget starts with a warp request pending, and this gives it two drawn frames to be served.
  warp_phase = 2;
}

void CWidgets::Unregister(CWidget* const w) {
  const global_lock_scope_t lock;
  const std::ptrdiff_t at = IndexOf(w);
  // Taking an entry out cannot disturb the sorted order, so dirty is not set here.
  if (at >= 0) entries.erase(entries.begin() + at);
  // This is cleared before OnErase, whose focus update would otherwise compare against a widget
  // that is being destroyed.
  if (active_widget == w) active_widget = nullptr;
  BumpChange();
  OnErase();
}

CWidget* CWidgets::GetTop() {
  const global_lock_scope_t lock;
  SortIfDirty();
  return entries.empty() ? nullptr : entries.front().item;
}

void CWidgets::MoveEntryToFront(const std::size_t index) {
  // The entry is copied first because the erase ends the life of the original.
  const entry_t entry = entries[index];
  entries.erase(entries.begin() + static_cast<std::ptrdiff_t>(index));
  entries.push_front(entry);
  // The stable sort that follows keeps the moved entry first among equals but not above higher
  // groups: a group 2 widget pushed ahead of group 5 ends up as the first of group 2.
  dirty = 1;
  BumpChange();
}

bool CWidgets::MoveToFront(CWidget* const w) {
  const global_lock_scope_t lock;
  CloseBalloon();
  SortIfDirty();
  const std::ptrdiff_t at = IndexOf(w);
  // Index 0 means first only after the sort above. A widget that is not registered gives a
  // negative index and also counts as success, as does a disabled one that is already first.
  if (at <= 0) return true;
  if (!w->IsEnabled()) return false;
  MoveEntryToFront(static_cast<std::size_t>(at));
  return true;
}

void CWidgets::PromoteFirstEnabled() {
  const global_lock_scope_t lock;
  SortIfDirty();
  // A promotion always ends the hover balloon, whether or not the order changes.
  CloseBalloon();
  for (std::size_t i = 0; i < entries.size(); ++i) {
    const CWidget* const w = entries[i].item;
    if (!w || !w->IsEnabled()) continue;
    // This changes the order only within the widget's own group. With disabled A and enabled B
    // both in group 3, B goes ahead of A; if B is in group 2, A still sorts first.
    if (i > 0) MoveEntryToFront(i);
    return;
  }
}

void CWidgets::RaiseGroup(CWidget* const w) {
  const global_lock_scope_t lock;
  // The old number is saved because the loop overwrites w's own group on the way. With the counter
  // at 5, every widget of group 3 becomes group 6, and the members other than w keep their order
  // among themselves.
  const std::uint32_t old_group = w->group;
  ++group_counter;
  for (entry_t& e : entries)
    if (e.item && e.item->group == old_group) e.item->group = group_counter;
  w->group = group_counter;
  const std::ptrdiff_t at = IndexOf(w);
  if (at > 0 && w->IsEnabled()) MoveEntryToFront(static_cast<std::size_t>(at));
  balloon_request.reset();
  shown_balloon.reset();
  shown_balloon_id = 0;
  dirty = 1;
  BumpChange();
}

void CWidgets::NewTopGroup(CWidget* const w) {
  const global_lock_scope_t lock;
  // The other members of the old group keep their number and so sort below w.
  w->group = ++group_counter;
  CloseBalloon();
  dirty = 1;
  BumpChange();
}

void CWidgets::JoinGroup(CWidget* const w, const CWidget* const other) {
  const global_lock_scope_t lock;
  if (w->group == other->group) return;
  // The position in the new group follows from the stable sort: coming from a higher group, w
  // lands ahead of the members already there; from a lower one, behind them.
  w->group = other->group;
  CloseBalloon();
  dirty = 1;
  BumpChange();
}

CWidget* CWidgets::FocusStep(CWidget* w, const bool forward) {
  const global_lock_scope_t lock;
  if (!w) w = GetTop();
  if (!w) return nullptr;
  CWidget* next = nullptr;   // nearest id beyond w's in the direction
  CWidget* wrap = nullptr;   // the id at the far end
  // One pass finds both candidates, whatever order the entries are in. With ids 3, 5 and 9, a
  // forward step from 5 finds next 9; from 9 nothing lies beyond, so wrap gives 3. A backward step
  // from 3 wraps to 9.
  for (const entry_t& e : entries) {
    CWidget* const c = e.item;
    if (!c || c == w || !c->IsEnabled() || c->group != w->group || !c->IsMenuControl()) continue;
    const bool beyond = forward ? c->id > w->id : c->id < w->id;
    if (beyond && (!next || (forward ? c->id < next->id : c->id > next->id))) next = c;
    if (!wrap || (forward ? c->id < wrap->id : c->id > wrap->id)) wrap = c;
  }
  CWidget* const chosen = next ? next : wrap ? wrap : w;
  MoveToFront(chosen);
  return chosen;
}

CWidget* CWidgets::FocusNext(CWidget* const w) { return FocusStep(w, true); }

CWidget* CWidgets::FocusPrev(CWidget* const w) { return FocusStep(w, false); }

void CWidgets::Refresh() {
  const global_lock_scope_t lock;
  // UpdateFocus takes the front entry as the top, so it is called directly only when no sort is
  // due.
  if (dirty) SortIfDirty();
  else UpdateFocus();
}

void CWidgets::UpdateFocus() {
  const global_lock_scope_t lock;
  if (entries.empty()) {
    active_widget = nullptr;
    return;
  }
  CWidget* const top = entries.front().item;
  for (std::size_t i = 0; i < entries.size(); ++i) {
    CWidget* const w = entries[i].item;
    if (!w) continue;
    // Focus belongs to the whole top group, while active_widget is the front widget alone.
    const bool focused = w->group == top->group;
    if (focused == (w->focused != 0)) continue;
    // The flag is written before the hook runs, so IsFocused already gives the new answer inside
    // it.
    w->focused = focused ? 1 : 0;
    w->OnFocusChanged(focused);
  }
  if (active_widget == top) return;
  // The old active widget is told only if it is still registered, and before the new one hears
  // that it is active.
  if (active_widget && Contains(active_widget)) active_widget->OnActiveChanged(false);
  active_widget = top;
  top->OnActiveChanged(true);
}

void CWidgets::NextFrameStamp() {
  previous_frame_stamp = frame_stamp;
  // Zero is the last_drawn of a widget that was never drawn. Skipping it when the counter wraps
  // keeps such a widget from matching a frame stamp.
  if (++frame_stamp == 0) frame_stamp = 1;
}

CAdvancables& CAdvancables::instance() {
  static CAdvancables* const registry = new CAdvancables();  // lives to process exit
  return *registry;
}

bool CAdvancables::Add(CAdvancable* const p) {
  const global_lock_scope_t lock;
  if (!p || Contains(p)) return false;
  entries.push_front({p, 0});
  dirty = 1;
  BumpChange();
  OnInsert();
  return true;
}

void CAdvancables::Remove(CAdvancable* const p) {
  const global_lock_scope_t lock;
  const std::ptrdiff_t at = IndexOf(p);
  // The CAdvancable destructor calls this for every object, so one that was never added must pass
  // without effect.
  if (at < 0) return;
  entries.erase(entries.begin() + at);
  BumpChange();
  OnErase();
}

void CAdvancables::AdvanceAll(const double seconds) {
  const global_lock_scope_t lock;
  Walk(false, [seconds](CAdvancable* const p) {
    p->advance(seconds);
    return true;
  });
}

namespace test {
// Registered entries and the stencil fields are left as they are; the fields set here go back to
// their declared starting values.
void ResetWidgetRegistry() {
  CWidgets& r = CWidgets::instance();
  r.group_counter = 1;
  r.active_widget = nullptr;
  r.draw_floor_group = 0;
  r.event_queue.clear();
  r.input_active = 1;
  r.wheel_accumulator = 0;
  for (std::int32_t& state : r.key_states) state = kKeyUnset;
  for (double& next : r.next_repeat) next = 0.0;
  r.last_pointer[0] = r.last_pointer[1] = kNoPointer;
  r.cursor_owner.reset();
  r.hovered = 0;
  r.force_pointer_event = 0;
  r.auto_move_countdown = 0;
  r.warp_phase = 0;
  r.pointer_in_hand = 0;
  r.frame_stamp = 2;
  r.previous_frame_stamp = 1;
  r.balloon_request.reset();
  r.shown_balloon.reset();
  r.shown_balloon_id = 0;
  r.balloon_change_stamp = 0;
}
}  // namespace test

}  // namespace menu2
