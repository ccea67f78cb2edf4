// Small global functions the engine gives every script: file listing, text input, variadic
// helpers, display-text clean-up, number classification and the splitting of strings into
// bytes or grapheme clusters.
#pragma once

#include <lua.hpp>

namespace tovrane::script {

// Registers every utility function as a global of the state.
void RegisterUtilityFunctions(lua_State* state);

int find_file(lua_State* state);              // _find_file([pattern]) -> table of file names
int find_dir(lua_State* state);               // _find_dir([pattern]) -> table of folder names
int input_text(lua_State* state);         // _input_text(prompt, text): posts a text-input request
int inputed_text(lua_State* state);       // _inputed_text() -> done, text; or -2 without a request
int argc(lua_State* state);                   // _argc(...) -> count
int argv(lua_State* state);                   // _argv(n, ...) -> the n-th value or nil
int reduce(lua_State* state);                 // _reduce(n, ...) -> the values less n of them
int nil_coalescing(lua_State* state);         // _nil_coalescing(...) -> the first non-nil value
int remove_no_print_char(lua_State* state);   // _remove_no_print_char(text, strip prefixes)
int is_finite(lua_State* state);              // IsFinite(x)
int is_infinite(lua_State* state);            // IsInfinite(x)
int is_nan(lua_State* state);                 // IsNaN(x)
int to_character_array(lua_State* state);     // ToCharacterArray(text) -> table of bytes
int to_grapheme_array(lua_State* state);      // ToGraphemeArray(text) -> table of clusters

}  // namespace tovrane::script
