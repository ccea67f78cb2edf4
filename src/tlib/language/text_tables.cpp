// The program's localised text tables, one object per document member, each paired with its
// built-in list.
#include "tlib/language/text_table.h"

#include <initializer_list>

namespace {
// Hands out the program's tables as function-local statics, each made on the first call. Because
// the list function is a template argument, each accessor gets its own instance and so its own
// table. Decoding happens later, at the first look-up; the test functions put the tables back to
// the state before it.
template <BuiltinTexts (*List)()>
const TextTableRef& TableRef(const char* member) {
  static TextTable table(member);
  static const TextTableRef ref{&table, List()};
  return ref;
}
}  // namespace

const TextTableRef& AppTexts() { return TableRef<BuiltinAppTexts>("app"); }
const TextTableRef& SystemTexts() { return TableRef<BuiltinSystemTexts>("system"); }
const TextTableRef& SaveLoadTexts() { return TableRef<BuiltinSaveLoadTexts>("saveload"); }
const TextTableRef& PadDInputTexts() { return TableRef<BuiltinPadDInputTexts>("pad_dinput"); }
const TextTableRef& PadXInputTexts() { return TableRef<BuiltinPadXInputTexts>("pad_xinput"); }

KeyedTextTable& KeyboardTexts() {
  static KeyedTextTable table("keyboard");
  return table;
}

BuiltinKeyedTexts& BuiltinKeyboardTexts() {
  // The type holds a mutex and can't be moved, so the lambda must return a temporary that is built
  // in place.
  static BuiltinKeyedTexts list = [] {
    std::size_t count = 0;
    const BuiltinKeyedText* pairs = BuiltinKeyboardPairs(count);
    return BuiltinKeyedTexts(pairs, count);
  }();
  return list;
}

namespace INTERNATIONAL::test {
namespace {
// Frees the texts handed out earlier. Look-ups in a decoded table don't take this lock, so none
// may run meanwhile.
void Reset(TextTable& table) {
  const std::lock_guard<std::mutex> guard(table.lock);
  table.entries.reset();
  table.indices.reset();
  table.stored = 0;
  table.count = 0;
  table.array = nullptr;
  table.state.store(0);
}
}  // namespace

void ResetTextTables() {
  for (const TextTableRef* ref : {&AppTexts(), &SystemTexts(), &SaveLoadTexts(), &PadDInputTexts(), &PadXInputTexts()})
    Reset(*ref->table);
  KeyedTextTable& keyboard = KeyboardTexts();
  const std::lock_guard<std::mutex> guard(keyboard.lock);
  keyboard.keys.clear();
  keyboard.cache.clear();
  keyboard.state.store(0);
}
}  // namespace INTERNATIONAL::test
