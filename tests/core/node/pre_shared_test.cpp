// Two-phase shared creation: the weak self reference during construction, and a throwing
// constructor that frees its storage without a destructor call (checked for leaks under
// scripts/sanitize.sh).
#include "core/node/pre_shared.h"

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <vector>

#include "core/node/ptr_container.h"

namespace {

// make builds an object under shared ownership and can hand its constructor a weak reference to
// the object itself ahead of the caller's arguments. Some classes here take that reference, while
// thrower_t and plain_t take only their arguments. Two classes share the destruction counter, so a
// test that reads it zeroes it first.
int g_destructions = 0;

class self_aware_t : public tovrane::pre_shared::enable_pre_shared_from_this<self_aware_t> {
 public:
  // The stored copy is weak; a shared one would make the object own itself and never be freed.
  self_aware_t(const std::weak_ptr<self_aware_t>& self, const int value) : given_self(self), value(value) {}
  ~self_aware_t() override { ++g_destructions; }

  std::weak_ptr<self_aware_t> given_self;
  int value;
};

class derived_t : public self_aware_t {
 public:
  using self_aware_t::self_aware_t;
};

class thrower_t : public tovrane::pre_shared::enable_pre_shared_from_this<thrower_t> {
 public:
  // The buffer is complete before the body throws, so its own destructor frees it even though
  // ~thrower_t never runs.
  explicit thrower_t(const int size) : buffer_(new int[size]) {
    throw std::runtime_error("refused");
  }
  ~thrower_t() override { ++g_destructions; }

 private:
  std::unique_ptr<int[]> buffer_;
};

// A node that lists itself in a weak list while it is being built.
class self_listed_t : public tovrane::pre_shared::enable_pre_shared_from_this<self_listed_t> {
 public:
  using list_t = tovrane::ptr_container::container_t<self_listed_t, tovrane::ptr_container::unsorted_kind_t>;
  // lock() already works during construction, whereas std::enable_shared_from_this has nothing to
  // give until the object is owned. The temporary owner ends with this statement.
  self_listed_t(const std::weak_ptr<self_listed_t>& self, list_t& list) { list.add(self.lock()); }
};

struct plain_t {
  explicit plain_t(const int v) : value(v) {}
  int value;
};

TEST(PreShared, TheConstructorReceivesItsOwnWeakReference) {
  g_destructions = 0;
  {
    const std::shared_ptr<self_aware_t> object = tovrane::pre_shared::make<self_aware_t>(7);
    EXPECT_EQ(object->value, 7);
    EXPECT_EQ(object->given_self.lock(), object);
    EXPECT_EQ(object->shared_from_this(), object);
    EXPECT_EQ(object.use_count(), 1);
  }
  EXPECT_EQ(g_destructions, 1);
}

TEST(PreShared, ADerivedClassFillsItsBasesWeakReference) {
  // The inherited constructor expects a weak reference to the base, so the one for derived_t has
  // to convert.
  const std::shared_ptr<derived_t> object = tovrane::pre_shared::make<derived_t>(3);
  EXPECT_EQ(object->shared_from_this(), object);
}

TEST(PreShared, AThrowingConstructorRunsNoDestructorAndLeaksNothing) {
  g_destructions = 0;
  EXPECT_THROW(tovrane::pre_shared::make<thrower_t>(16), std::runtime_error);
  EXPECT_EQ(g_destructions, 0);
}

TEST(PreShared, AConstructorListsItselfWithoutTheListKeepingItAlive) {
  self_listed_t::list_t list;
  std::shared_ptr<self_listed_t> object = tovrane::pre_shared::make<self_listed_t>(list);
  std::vector<self_listed_t*> found;
  // Only addresses are collected, so the walk's result adds no owner to the count checked below.
  list.for_each([&found](self_listed_t& node) { found.push_back(&node); });
  EXPECT_EQ(found, std::vector<self_listed_t*>{object.get()});
  EXPECT_EQ(object.use_count(), 1);
  const std::weak_ptr<self_listed_t> watch = object;
  object.reset();
  EXPECT_TRUE(watch.expired());
  // Asks for live entries rather than the size, since an expired entry may still be in the list.
  EXPECT_FALSE(list.has_live());
}

TEST(PreShared, ClassesWithoutTheWeakSelfPartAreMadeToo) {
  const std::shared_ptr<plain_t> object = tovrane::pre_shared::make<plain_t>(5);
  EXPECT_EQ(object->value, 5);
}

}  // namespace
