// The three passive-walk visitors.
#include "data/helpers/passive_visitors.h"

namespace tovrane::data {

// Makes visitors that capture the caller's pointer by value, so copies of a visitor add to the
// same total or set.
passive_predicate first_value_sum(double* const total) {
  return [total](const info::passiveinf_t& record) {
    *total += static_cast<double>(record.weapon_bonus());
    return false;
  };
}

passive_predicate second_value_sum(double* const total) {
  return [total](const info::passiveinf_t& record) {
    *total += static_cast<double>(record.protector_bonus());
    return false;
  };
}

passive_predicate record_collector(passive_record_set* const records) {
  return [records](const info::passiveinf_t& record) {
    // The set is keyed by address: repeated visits to one record keep one entry, while equal
    // records at different addresses stay apart.
    records->insert(&record);
    return false;
  };
}

}  // namespace tovrane::data
