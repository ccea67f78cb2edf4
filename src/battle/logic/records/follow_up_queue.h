// The battle's queue of follow-up skills: skills that follow-up effects leave to run after the
// current action, taken by the smallest priority first. The queue is a binary heap in a vector;
// entries of equal priority are not ordered among themselves.
#pragma once

#include <algorithm>
#include <cstdint>
#include <memory>
#include <vector>

namespace tovrane::info {
struct skillinf_t;
}

namespace tovrane::battle::logic {

// One queued follow-up: the skill to run, with the fixed values a follow-up effect gives it.
struct queued_follow_up_t {
  const info::skillinf_t* skill = nullptr;
  std::shared_ptr<void> reference;  // none when queued by an effect
  std::int32_t value = -1;
  std::int32_t priority = 0;  // the smaller runs first
  std::uint8_t flag = 0;
};

// The heap order: true when `b` is taken before `a`, that is when `b`'s priority is the smaller.
// A missing entry counts as priority 0.
inline bool follow_up_before(const queued_follow_up_t* a, const queued_follow_up_t* b) {
  const std::int32_t pa = a != nullptr ? a->priority : 0;
  const std::int32_t pb = b != nullptr ? b->priority : 0;
  return pb < pa;
}
// `follow_up_before` as the comparator object the heap steps use.
struct follow_up_before_t {
  bool operator()(const std::unique_ptr<queued_follow_up_t>& a, const std::unique_ptr<queued_follow_up_t>& b) const {
    return follow_up_before(a.get(), b.get());
  }
};

struct follow_up_queue_t {
  std::vector<std::unique_ptr<queued_follow_up_t>> heap;
  follow_up_before_t before;  // the stored comparator beside the heap

  bool empty() const { return heap.empty(); }
  std::size_t size() const { return heap.size(); }
  // Appends the entry and moves it up while its priority is smaller than its parent's.
  void push(std::unique_ptr<queued_follow_up_t> entry) {
    heap.push_back(std::move(entry));
    std::push_heap(heap.begin(), heap.end(), before);
  }
  // Takes an entry of the smallest priority off the front; none when the queue is empty.
  std::unique_ptr<queued_follow_up_t> pop() {
    if (heap.empty()) return nullptr;
    std::pop_heap(heap.begin(), heap.end(), before);
    std::unique_ptr<queued_follow_up_t> front = std::move(heap.back());
    heap.pop_back();
    return front;
  }
  void clear() { heap.clear(); }
};

}  // namespace tovrane::battle::logic
