// What the import menu asks of the current import source: its name, whether it holds a save
// (and the text that says why not), and whether one of its slots can be taken over. Main
// thread only.
#pragma once

#include <cstdint>
#include <string>

namespace tovrane::script {

// The current source's name.
std::u16string import_source_title();
// True with `message` emptied when the current source holds a save; else false with the
// "saveload" text that names the source as missing.
bool import_source_status(std::u16string& message);
// A text that names the source: `pattern` formatted with `title` when it reads one text and
// nothing else (a language document's text may not), else `pattern` with `title` after it.
std::u16string text_naming_source(const char16_t* pattern, const std::u16string& title);
// Whether the save-source folder's save of the slot loads and holds no battle in progress. The
// load is silent and goes into the live tables, so the script variables and the game data are
// initialised again afterwards, whatever the answer.
bool probe_import_slot(std::int32_t slot);

}  // namespace tovrane::script
