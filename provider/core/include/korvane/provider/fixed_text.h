// A text field of a record: N characters that always hold a NUL-terminated string of at
// most N - 1 characters. Longer texts are cut; the field never reads or writes past itself.
#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstring>
#include <string_view>

namespace korvane::provider {

template <std::size_t N>
class FixedText {
  static_assert(N > 0);

 public:
  static constexpr std::size_t kSize = N;

  // Copies the text up to its first NUL, cut to N - 1 characters; false when it was cut.
  bool Assign(std::string_view text) {
    text = text.substr(0, text.find('\0'));
    const std::size_t count = std::min(text.size(), N - 1);
    std::copy_n(text.data(), count, chars_.data());
    std::fill(chars_.begin() + static_cast<std::ptrdiff_t>(count), chars_.end(), '\0');
    return count == text.size();
  }
  // N - 1 copies of c (the display of a phone starts as blanks).
  void Fill(char c) {
    chars_.fill(c);
    chars_.back() = '\0';
  }
  void Clear() { chars_.fill('\0'); }

  const char* c_str() const { return chars_.data(); }
  std::string_view View() const { return {chars_.data(), ::strnlen(chars_.data(), N)}; }
  bool empty() const { return chars_[0] == '\0'; }

  // For writes in place (a display row); the last character is the terminator and stays 0.
  char* data() { return chars_.data(); }

  bool operator==(const FixedText& other) const { return View() == other.View(); }

 private:
  std::array<char, N> chars_{};
};

}  // namespace korvane::provider
