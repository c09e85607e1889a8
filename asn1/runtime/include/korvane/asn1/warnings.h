// Where the runtime's warnings go: decoding goes on after them, but a person
// reading the output should know (for example "Warning - second octet of EOC
// not zero"). By default each warning is one line on standard error.
//
// Thread rules: the sink is process-wide. Setting it is atomic; the sink itself
// must be safe to call from any thread that decodes.
#pragma once

#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace korvane::asn1 {

class AsnWarningSink {
 public:
  virtual ~AsnWarningSink() = default;
  // One warning, without a line end.
  virtual void Warn(std::string_view line) = 0;
};

// Installs sink (null restores the standard error sink) and returns the previous
// one (null for the standard error sink). The sink must outlive its installation.
AsnWarningSink* SetAsnWarningSink(AsnWarningSink* sink);

// Sends one warning line to the current sink.
void AsnWarning(std::string_view line);

// A sink that keeps the warnings while it lives; for tests.
class AsnWarningCapture : public AsnWarningSink {
 public:
  AsnWarningCapture() : previous_(SetAsnWarningSink(this)) {}
  ~AsnWarningCapture() override { SetAsnWarningSink(previous_); }
  AsnWarningCapture(const AsnWarningCapture&) = delete;
  AsnWarningCapture& operator=(const AsnWarningCapture&) = delete;

  void Warn(std::string_view line) override {
    std::lock_guard lock(mutex_);
    lines_.emplace_back(line);
  }

  std::vector<std::string> Lines() const {
    std::lock_guard lock(mutex_);
    return lines_;
  }

 private:
  AsnWarningSink* previous_;
  mutable std::mutex mutex_;
  std::vector<std::string> lines_;
};

}  // namespace korvane::asn1
