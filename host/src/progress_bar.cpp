#include "progress_bar.h"

#include <cstdio>
#include <string>

#include "console.h"

namespace host {

ProgressBar::ProgressBar(bool enabled) : enabled_(enabled && StandardErrorIsTerminal()) {}

ProgressBar::~ProgressBar() {
  if (shown_) std::fprintf(stderr, "\r%60s\r", "");
}

void ProgressBar::Update(std::size_t done, std::size_t total) {
  if (!enabled_) return;
  auto now = std::chrono::steady_clock::now();
  if (shown_ && now - last_ < std::chrono::milliseconds(100) && done != total) return;
  last_ = now;
  shown_ = true;
  constexpr int kWidth = 30;
  if (total == 0 || done > total) {
    std::fprintf(stderr, "\rreading: %zu records", done);
  } else {
    int filled = static_cast<int>(done * kWidth / total);
    std::string bar(static_cast<std::size_t>(filled), '#');
    bar.append(static_cast<std::size_t>(kWidth - filled), '.');
    std::fprintf(stderr, "\r[%s] %zu of %zu records", bar.c_str(), done, total);
  }
  std::fflush(stderr);
}

}  // namespace host
