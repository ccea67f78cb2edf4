// The widget base: numbering, joining and leaving the registry, and the small operations on a
// widget's place in it.
#include "gui/menu2/widgets/widget.h"

#include "gui/menu2/base/global_lock.h"
#include "gui/menu2/widgets/object_numbering.h"
#include "gui/menu2/widgets/widgets.h"

namespace menu2 {

// A new widget joins the group that is on top at that moment; group 1 stands only when the
// registry is empty. The group must be settled before Register, because the sort reads it. The
// counter is set to the same number: if group 5 has closed and group 3 is on top, the next raise
// gives 4.
CWidget::CWidget(const float* const where) : id(TakeObjectId()), position{where[0], where[1]}, group(1) {
  const global_lock_scope_t lock;
  CWidgets& registry = CWidgets::instance();
  if (const CWidget* const top = registry.GetTop()) group = top->group;
  registry.group_counter = group;
  registry.Register(this);
}

CWidget::~CWidget() {
  {
    // The widget leaves the registry before its id is given back, and the lock covers only the
    // registry work.
    const global_lock_scope_t lock;
    CWidgets::instance().Unregister(this);
  }
  ReturnObjectId();
}

bool CWidget::IsTop() const {
  const global_lock_scope_t lock;
  return CWidgets::instance().GetTop() == this;
}

bool CWidget::IsGroupTop() const {
  const global_lock_scope_t lock;
  CWidgets& registry = CWidgets::instance();
  registry.SortIfDirty();
  const std::ptrdiff_t at = registry.IndexOf(const_cast<CWidget*>(this));
  if (at < 0) return false;
  if (at == 0) return true;
  // Sorting puts a group's widgets side by side, so a different group just before this entry
  // proves it is the first of its own.
  const CWidget* const before = registry.entries[static_cast<std::size_t>(at - 1)].item;
  return !before || before->group != group;
}

bool CWidget::WarpPointer(bool, bool) { return false; }

void CWidget::OnFocusChanged(bool) {}

void CWidget::OnActiveChanged(bool) {}

void CWidget::SetEnabled(const bool on) {
  const bool was = enabled != 0;
  enabled = on ? 1 : 0;
  // Only a change from disabled to enabled promotes; disabling leaves the order alone. The widget
  // promoted is the first enabled one, which need not be this one.
  if (on && !was) CWidgets::instance().PromoteFirstEnabled();
}

bool CWidget::Activate() {
  if (!enabled) return false;
  CWidgets::instance().MoveToFront(this);
  return true;
}

void CWidget::RequestPointerWarp(const std::int32_t mode, const bool always) {
  const global_lock_scope_t lock;
  warp_request = mode;
  warp_always = always ? 1 : 0;
  CWidgets::instance().warp_phase = 2;
}

CAdvancable::~CAdvancable() { CAdvancables::instance().Remove(this); }

}  // namespace menu2
