// A progress bar on standard error while a report is read, shown only when
// standard error is a terminal.
#pragma once

#include <chrono>
#include <cstddef>

namespace host {

class ProgressBar {
 public:
  explicit ProgressBar(bool enabled);
  ~ProgressBar();  // clears the bar
  void Update(std::size_t done, std::size_t total);

 private:
  bool enabled_;
  bool shown_ = false;
  std::chrono::steady_clock::time_point last_{};
};

}  // namespace host
