// The member names of the game-state tree, each one process-wide immutable engine string made
// before the program starts, so that writing and reading the tree builds no strings.
#pragma once

#include "tlib/text/basic_string.h"

namespace tovrane::data::state_key {

extern const string_t inf;
extern const string_t ivalue;
extern const string_t fvalue;
extern const string_t svalue;
extern const string_t pc;
extern const string_t exist;
extern const string_t dvalet;
extern const string_t avalet;
extern const string_t cvalet;
extern const string_t vyriki;
extern const string_t ryriki;
extern const string_t rdrp;
extern const string_t items;
extern const string_t strage;
extern const string_t delivery;
extern const string_t notimport;
extern const string_t build;
extern const string_t shortcut;
extern const string_t kill;
extern const string_t bexp;
extern const string_t status;
extern const string_t dungeon;
extern const string_t dung2;
extern const string_t result;
extern const string_t battle;

}  // namespace tovrane::data::state_key
