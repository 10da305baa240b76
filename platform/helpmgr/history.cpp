// The help window's history: back and forward through the panels read, each with its scroll.
#include "helpmgr/viewer.h"

namespace pm::help {

void History::Visit(Location to, LONG scrollOfCurrent) {
  if (current_.library) {
    current_.scroll = scrollOfCurrent;
    back_.push_back(current_);
  }
  forward_.clear();
  current_ = to;
}

bool History::GoBack(LONG scrollOfCurrent) {
  if (back_.empty()) return false;
  current_.scroll = scrollOfCurrent;
  forward_.push_back(current_);
  current_ = back_.back();
  back_.pop_back();
  return true;
}

bool History::GoForward(LONG scrollOfCurrent) {
  if (forward_.empty()) return false;
  current_.scroll = scrollOfCurrent;
  back_.push_back(current_);
  current_ = forward_.back();
  forward_.pop_back();
  return true;
}

}  // namespace pm::help
