// Shop goods and drop weights.
#include "data/info/shop_records.h"

namespace tovrane::info {
namespace {

// Goods are appended record by record and, within a record, by place. A unit listed twice appears
// twice.
template <class Shop>
void append_goods(std::int32_t shop_id, std::vector<const unitinf_t*>& goods) {
  const auto [first, last] = master_table<Shop>().equal_range(shop_id);
  for (const Shop* record = first; record != last; ++record)
    for (int i = 0; i < Shop::goods_count; ++i)
      if (const std::int32_t id = record->good(i))
        if (const unitinf_t* const unit = unitinf_find(id)) goods.push_back(unit);
}

}  // namespace

std::vector<const unitinf_t*> shop_goods(std::int32_t shop_id, std::int32_t mode) {
  std::vector<const unitinf_t*> goods;
  if (mode == 0) append_goods<shopinf_t>(shop_id, goods);
  if (mode == 1 || mode == 2) append_goods<exchangeinf_t>(shop_id, goods);
  return goods;
}

double drop_record_layout::weight_at(std::int32_t level) const {
  for (int i = 0; i < 2; ++i) {
    const drop_band_t b = band(i);
    // Both end levels belong to the band, and where two bands overlap the first one wins.
    if (b.band_level_low > level || level > b.band_level_high) continue;
    double weight = b.weight_low;
    if (b.weight_high != b.weight_low) {
      // A band of a single level would divide by zero, so it takes the high weight. For levels
      // 10-20 and weights 50-150, level 15 gives t = 0.5 and weight 100, returned as 1.0.
      const double t = b.band_level_high == b.band_level_low
                           ? 1.0
                           : static_cast<double>(level - b.band_level_low) / (b.band_level_high - b.band_level_low);
      weight = b.weight_low + (b.weight_high - b.weight_low) * t;
    }
    weight /= 100.0;
    return weight < 0.0 ? 0.0 : weight;
  }
  return 0.0;
}

}  // namespace tovrane::info
