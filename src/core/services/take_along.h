// Take-along holders: objects kept alive alongside owners of their own; a scene's advance node
// purges pairs whose owner has gone and ends itself when none is left.
#pragma once

#include <memory>
#include <utility>
#include <vector>

#include "core/node/advancer.h"
#include "core/node/suicider.h"

namespace tovrane::core {

class core_t;

namespace TAKE_ALONG_HOLDER {

class holder_i {
 public:
  virtual ~holder_i() = default;
  virtual bool empty() const = 0;
  // Drops pairs from the back while the last pair's owner has gone.
  virtual void purge() = 0;
};

// Pairs of {owner, object}: the object stays while its owner lives.
template <class Object>
class take_along_holder_t : public holder_i {
 public:
  void add(std::weak_ptr<const void> owner, Object object) { pairs.emplace_back(std::move(owner), std::move(object)); }
  bool empty() const override { return pairs.empty(); }
  void purge() override {
    while (!pairs.empty() && pairs.back().first.expired()) pairs.pop_back();
  }

  std::vector<std::pair<std::weak_ptr<const void>, Object>> pairs;
};

class implement_i {
 public:
  virtual ~implement_i() = default;
  // True while the holder still runs.
  virtual bool check() const = 0;
};

class implement_t : public implement_i, public advancer::node_t, public suicider::node_t {
 public:
  explicit implement_t(std::shared_ptr<holder_i> holder) : advancer::node_t(0), holder_(std::move(holder)) {}
  bool check() const override { return holder_list() != nullptr; }
  // Purges, and ends when nothing is left.
  void advance(const advancer::state_t& state) override;

 private:
  std::shared_ptr<holder_i> holder_;
};

}  // namespace TAKE_ALONG_HOLDER

// Lets the scene run the holder: its advance list and holder list take the new implement.
std::shared_ptr<TAKE_ALONG_HOLDER::implement_i> take_along(core_t& core,
                                                           std::shared_ptr<TAKE_ALONG_HOLDER::holder_i> holder);

}  // namespace tovrane::core
