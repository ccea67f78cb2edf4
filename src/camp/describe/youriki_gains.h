// What a valet gains row by row as its level grows and youriki ranks are bought: one entry per
// learning row up to the valet cap and its rank limit, telling whether the row is reached at a
// given level and rank and, when it is, what it gives (a trait row lists the valet's traits).
#pragma once

#include <cstdint>
#include <set>
#include <span>
#include <vector>

#include "data/info/skill_records.h"
#include "data/progress/skill_lists.h"
#include "data/progress/valet_table.h"
#include "tlib/text/basic_string.h"

namespace tovrane::camp {

struct youriki_gain_t {
  std::uint8_t reached = 0;  // 1 reached at the asked level and rank
  data::level_row_t row;
  wstring_t text;
};

// The ids of the valet's rows at a level and youriki rank.
std::set<std::int32_t> rows_at(std::int32_t valet_id, std::int32_t level, std::int32_t rank);
// Whether the passive's requirement fails on the rows: a plain requirement needs a row with the
// id whose first occurrence is a level row of level 1 or below; an inverted one needs no row
// with the id. A passive without requirement is shown.
bool row_hidden(std::span<const data::level_row_t> rows, const info::passiveinf_t& passive);
// The gains at level `level` and rank `rank`; rows reached there but not at the valet's stored
// level and rank start with `mark`.
std::vector<youriki_gain_t> youriki_gain_list(const data::valet_record_t& valet, std::int32_t level,
                                              std::int32_t rank, const wstring_t& mark);

}  // namespace tovrane::camp
