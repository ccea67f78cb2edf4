// The persistent tables as a process starts them (never loaded, never touched) before and after
// each test, and helpers that load a table from a document built in code.
#pragma once

#include <gtest/gtest.h>

#include <span>
#include <string>
#include <vector>

#include "core/lua/story_engine.h"
#include "data/item/containers/item_selection.h"
#include "data/item/containers/item_tables.h"
#include "data/item/containers/storage_settings.h"
#include "data/progress/build_table.h"
#include "data/progress/valet_table.h"
#include "data/state/tables/chance_streams.h"
#include "data/state/tables/game_tables.h"
#include "data/state/tables/passive_caches.h"
#include "data/state/tables/status_store.h"
#include "support/tagged_document.h"

namespace data_test {

inline std::span<const std::uint8_t> Span(const std::string& bytes) {
  return {reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()};
}
// Installs loaded bytes in the holder.
template <class Table>
void Load(tovrane::data::lazy_t<Table>& holder, const std::string& bytes) {
  tovrane::data::lazy_load_stored(holder, Span(bytes));
}
// The tree of a document; the bytes must outlive it.
inline tovrane::value_node Parse(const std::vector<std::uint8_t>& bytes) {
  const std::uint8_t* cursor = bytes.data();
  return tovrane::parse_value(cursor, bytes.data() + bytes.size(), false);
}
// The tree points into the bytes: a temporary would leave it dangling.
tovrane::value_node Parse(std::vector<std::uint8_t>&& bytes) = delete;
// The holder's stored form, serialised again when stale.
template <class Table>
std::string Stored(tovrane::data::lazy_t<Table>& holder) {
  const auto& bytes = tovrane::data::lazy_stored(holder);
  return std::string(bytes.begin(), bytes.end());
}

class GameStateTest : public ::testing::Test {
 public:
  static void Forget() {
    tovrane::data::game_tables() = {};
    tovrane::data::item_tables() = {};
    tovrane::data::clear_item_selection();
    tovrane::data::test::reset_storage_settings();
    tovrane::data::rdrp_holder_global() = {};
    tovrane::data::valet_table_holder() = {};
    tovrane::data::build_table_holder() = {};
    tovrane::data::discard_status_store();
    tovrane::data::reset_passive_caches();
    tovrane::story::story_engine() = {};
  }

 protected:
  void SetUp() override { Forget(); }
  void TearDown() override { Forget(); }

};

}  // namespace data_test
