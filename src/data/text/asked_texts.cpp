// The battle texts the game data asks for: the names of unknown items and skills, the append
// words of an item's name (item/record/item_names.cpp), the drops' names (drop/drop_names.cpp) and
// the marks after a worn item's name (helpers/equip_name.cpp). Item, unit and skill names
// (category 1) are read by game id.
#include "data/text/asked_texts.h"

#include <iterator>

namespace tovrane::data {
namespace {

constexpr asked_text_t kDataAskedTexts[] = {
    {0, 105, 105, 5, nullptr, asked_meaning::unknown_name},
    {0, 265, 265, 12, nullptr, "append kind 1's words (variants 3-6, 8-11)"},
    {0, 266, 273, 12, nullptr, asked_meaning::append_family},
    {0, 277, 277, 1, nullptr, "the name of a lock among the drops"},
    {0, 225, 225, 2, nullptr, "the mark of an item that locks when worn (variant 1)"},
    {0, 226, 226, 2, nullptr, "passive kind 19's mark (variant 1)"},
    {0, 227, 227, 2, nullptr, asked_meaning::strengthens},
    {0, 228, 228, 2, nullptr, asked_meaning::passive_kind20},
    {0, 229, 229, 2, nullptr, asked_meaning::passive_kind21},
    {0, 230, 230, 2, nullptr, "the mark of a locked item (variant 1)"},
    {0, 279, 279, 2, nullptr, "the curse's equipment marks (given; warded off)"},
    {0, 280, 286, 2, nullptr, "a condition's equipment marks (given; warded off)"},
};

}  // namespace

std::span<const asked_text_t> asked_texts() { return {std::begin(kDataAskedTexts), std::end(kDataAskedTexts)}; }

}  // namespace tovrane::data
