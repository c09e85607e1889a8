// A script for the simulated PBX node: rules that answer the units a link receives, for tests
// of the provider's handlers. Each rule matches a unit and makes the units sent back; the
// first rule that matches answers (and a once-rule is then used up), a unit no rule matches
// goes on down the node's handler chain.
//
// Thread rules: Add from the test's thread at any time; the handler runs on the node's loop.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

#include "korvane/codec.h"
#include "korvane/pbx_node_sim/unit_handler.h"

namespace korvane::testing {

struct ScriptRule {
  std::function<bool(const codec::CSTAMsg&)> matches;
  std::function<std::vector<codec::CSTAMsg>(const codec::CSTAMsg&)> answer;
  bool once = false;
};

class PbxScript {
 public:
  void Add(ScriptRule rule);
  // How many units the script answered so far.
  std::size_t Answered() const;
  // The handler of every link, for the PbxNode constructor; the script outlives the node.
  pbx_node_sim::HandlerFactory Handler();

 private:
  class LinkHandler;
  mutable std::mutex mutex_;
  std::vector<ScriptRule> rules_;
  std::size_t answered_ = 0;
};

// A ROSE invoke of the operation.
std::function<bool(const codec::CSTAMsg&)> InvokeOf(std::int64_t operation);
// The invoke id of a ROSE invoke; -1 for any other unit.
std::int32_t InvokeIdOf(const codec::CSTAMsg& unit);
// A rule answering every invoke of the operation with the one unit `answer` makes for its
// invoke id.
ScriptRule AnswerInvokes(std::int64_t operation,
                         std::function<codec::CSTAMsg(std::int32_t invokeId)> answer);
// A ROSE result under the invoke id with the operation and its result value (owned by the
// unit; null for none).
codec::CSTAMsg ResultOf(std::int32_t invokeId, std::int64_t operation, asn1::AsnType* result);

}  // namespace korvane::testing
