// The member names of the trees that other parts of the game save and restore (the battle
// backup, the floor and unit trees, the marker, the computer-controlled units), each one
// process-wide immutable engine string made before the program starts. The trees belong to
// their owners above this library; the names are shared from here.
#pragma once

#include "tlib/text/basic_string.h"

namespace tovrane::data {

// The battle backup tree (battle system).
namespace backup_key {
extern const string_t seeds;
extern const string_t stratum;
extern const string_t units;
extern const string_t lowers;
extern const string_t turn;
extern const string_t general;
extern const string_t gacnd;
extern const string_t radar;
extern const string_t result;
extern const string_t rlocate;
extern const string_t ritem;
extern const string_t rtrap;
extern const string_t racqs;
extern const string_t rbomb;
extern const string_t renemy;
extern const string_t alert;
extern const string_t anacoustic;
extern const string_t loss;
extern const string_t dkfh;
extern const string_t stw;
extern const string_t hi;
extern const string_t reloc;
extern const string_t lyki;
extern const string_t lyriki;
}  // namespace backup_key

// The floor and unit trees (dungeon floor model).
namespace floor_key {
extern const string_t type;
extern const string_t x;
extern const string_t z;
extern const string_t name;
extern const string_t rank;
extern const string_t ver;
extern const string_t unit;
extern const string_t race;
extern const string_t dir;
extern const string_t seeds;
extern const string_t no;
extern const string_t ext;
extern const string_t item;
extern const string_t npc;
extern const string_t rem;
extern const string_t general;
extern const string_t valet;
extern const string_t hug2;
}  // namespace floor_key

// The battle presentation's marker tree.
namespace marker_key {
extern const string_t marker;
}  // namespace marker_key

// The computer-controlled unit state (battle logic, dungeon floor model).
namespace unit_ai_key {
extern const string_t pc;
extern const string_t ai;
}  // namespace unit_ai_key

}  // namespace tovrane::data
