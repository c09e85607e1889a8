// A link that keeps what a unit handler sends, decoded again, with the node behaviour a
// test sets.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "korvane/pbx_node_sim/pbx_link.h"
#include "korvane/pbx_node_sim/units.h"

namespace korvane::pbx_node_sim {

class RecordingLink final : public PbxLink {
 public:
  int number() const override { return 1; }
  NodeBehaviour behaviour() const override { return node; }
  bool Send(const codec::CSTAMsg& unit) override {
    sent.push_back(DecodeUnit(EncodeUnit(unit)));
    return sent.back() != nullptr;
  }
  bool SendOctets(std::span<const std::uint8_t>) override { return true; }
  void Close() override {}
  void CloseAfterSending() override {}
  bool IsOpen() const override { return true; }
  std::int32_t NextInvokeId() override { return ++invokeId; }
  void Log(std::string_view line) override { logged.emplace_back(line); }

  NodeBehaviour node;
  std::vector<std::unique_ptr<CSTAMsg>> sent;
  std::int32_t invokeId = 0;
  std::vector<std::string> logged;
};

}  // namespace korvane::pbx_node_sim
