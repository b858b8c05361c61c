#pragma once

#include <list>

namespace toolpath {

// An ordered list of X coordinates: a doubly linked list, only ever appended
// to, walked forward and reversed in place without allocating.
class SweepList {
 public:
  void append(float value) { values_.push_back(value); }
  // Swaps the links of every node; allocates nothing.
  void reverse() { values_.reverse(); }
  std::size_t size() const { return values_.size(); }
  auto begin() const { return values_.begin(); }
  auto end() const { return values_.end(); }

 private:
  std::list<float> values_;
};

}  // namespace toolpath
