#pragma once

#include <list>

namespace toolpath {

// An ordered list of X coordinates: a doubly linked list, only ever appended
// to and walked either way.
class SweepList {
 public:
  void append(float value) { values_.push_back(value); }
  std::size_t size() const { return values_.size(); }
  auto begin() const { return values_.begin(); }
  auto end() const { return values_.end(); }
  auto rbegin() const { return values_.rbegin(); }
  auto rend() const { return values_.rend(); }

 private:
  std::list<float> values_;
};

}  // namespace toolpath
