// The item data functions on the selection: its group, making a free-standing item, selecting
// and finding a container record, testing and adding the selection to a container; and the
// effect list's joining.
#include <algorithm>
#include <string>

#include "data/item/script_functions/item_script_functions.h"
#include "data/item/containers/item_selection.h"

namespace tovrane::data {

// Works on one shared selection that is empty, a free-standing made item, or a container with an
// index into it. Selecting and finding set the container and index, or clear the selection when
// they fail, while make_selected_item fills the made item. Made items are told apart first,
// because they have no container to read. Testing and adding are separate steps, and after an add
// the selection names the record that received the item, so the next call works on the target
// container.
std::int32_t selection_group() {
  const item_selection_t& selection = item_selection();
  if (selection.made) return -1;
  if (!selected_item()) return 0;
  return static_cast<std::int32_t>(*selection.container);
}

bool make_selected_item(const std::int32_t id, const std::int32_t count, const std::int32_t level,
                        const std::uint32_t flags) {
  clear_item_selection();
  const info::unitinf_t* const master = info::unitinf_find(id);
  if (!master) return false;
  // Flag 0x08 gives mode 1, 0x10 gives mode 2, and both together give 3, which make_item_record
  // also treats as identified.
  const std::int32_t mode = static_cast<std::int32_t>((flags >> 3) & 3);
  item_t item;
  make_item_record(item, master, mode);
  if (item.is_equipment()) item.set_level(level);
  else item.set_stack(count);
  item_selection_set_made(item);
  set_selected_item_flags(flags);
  if (mode == 2 && id != 0) {
    item_t& made = *selected_item_for_change();
    // Bits 3 and 4 are among those set_selected_item_flags keeps, so the identified mark is
    // written directly to the selection.
    made.flags = (made.flags & ~item_unidentified) | item_identified;
  }
  return true;
}

bool has_in_container(const item_box container, const std::int32_t id) {
  if (id == 0) return false;
  const std::vector<item_t>& records = item_table(container).records;
  return std::any_of(records.begin(), records.end(), [id](const item_t& record) { return record.id == id; });
}

bool select_in_container(const item_box container, const std::int32_t n) {
  // Negative positions lie past the end (count - n) and clear like one.
  if (n > 0 && static_cast<std::size_t>(n) <= item_table(container).records.size()) {
    // Position 1 is index 0. The test for n > 0 comes first because a negative n would turn into a
    // huge unsigned index.
    item_selection_set(container, static_cast<std::size_t>(n) - 1);
    return true;
  }
  clear_item_selection();
  return false;
}

bool find_in_container(const item_box container) {
  const item_t* const selected = selected_item();
  if (selected) {
    const item_t wanted = *selected;  // a made item goes when a record is selected
    const std::vector<item_t>& records = item_table(container).records;
    for (std::size_t i = 0; i < records.size(); ++i) {
      // The comparison ignores owner, stack and rot, so the record found may be worn or hold
      // another count. The first match wins, even over the selected record itself.
      if (!item_compare(records[i], wanted)) continue;
      item_selection_set(container, i);
      return true;
    }
  }
  clear_item_selection();
  return false;
}

std::int32_t can_add_selected(const item_box target) {
  const item_t* const selected = selected_item();
  if (!selected) return 2;
  const item_selection_t& selection = item_selection();
  // A made item has no source container, so only the target's insertion rules apply; a container
  // record is judged by the move rules, which also see its source.
  if (selection.made) return selected->is_worn() ? item_invalid : item_can_insert(item_table(target), *selected);
  return item_can_move(item_table(target), item_table(*selection.container), *selected);
}

bool add_selected(const item_box target) {
  const item_selection_t& selection = item_selection();
  if (!selection.made && selected_item()) {
    const item_box source_box = *selection.container;
    const std::size_t index = selection.index;
    item_container_t& destination = item_table_for_change(target);
    item_container_t& source = item_table_for_change(source_box);
    // The selection follows the unit into the target, so a second call does not take another unit
    // from the source until that record is selected again.
    item_selection_set(target, item_move(destination, source, source.records[index], false).second);
    return true;
  }
  if (!selection.made) {
    clear_item_selection();
    return false;
  }
  const item_t made = *selection.made;
  // The delivery box is unlimited whenever it is read or reset, so parsing it here suffices.
  const std::size_t position = item_insert_merge(item_table_for_change(target), made);
  item_selection_set(target, position);
  return true;
}

void append_listed_text(wstring_t& list, const wstring_t& text) {
  if (text.empty()) return;
  std::u16string joined;
  if (!list.empty()) joined.assign(list.c_str(), static_cast<std::size_t>(list.length()));
  // The comma is added even to an empty list: "" and "b" give ",b", while "a" and "b" give "a,b".
  joined += u',';
  joined.append(text.c_str(), static_cast<std::size_t>(text.length()));
  list = wstring_t(joined.data(), static_cast<int>(joined.size()));
}

}  // namespace tovrane::data
