/*
 * Plays scripted answers for a simulated PBX: each incoming unit is tested against a list of
 * rules, and the first that matches supplies the units sent back on the same link. The handlers a
 * script's factory makes share its rules and its count of answered units, guarded by one mutex.
 * The free functions build rules that match a ROSE invoke by operation value and answer it under
 * its own invoke id.
 */
#include "korvane/provider_testing/pbx_script.h"

#include <algorithm>
#include <utility>

#include "korvane/codec/link_units.h"
#include "korvane/pbx_node_sim/pbx_link.h"

namespace korvane::testing {

using namespace CSTA3V6;

class PbxScript::LinkHandler final : public pbx_node_sim::IUnitHandler {
 public:
  explicit LinkHandler(PbxScript& script) : script_(script) {}

  bool OnUnit(pbx_node_sim::PbxLink& link, const codec::CSTAMsg& unit) override {
    std::vector<codec::CSTAMsg> answers;
    {
      std::lock_guard guard(script_.mutex_);
      auto rule = std::find_if(script_.rules_.begin(), script_.rules_.end(),
                               [&](const ScriptRule& r) { return r.matches(unit); });
      if (rule == script_.rules_.end()) return false;
      // The answer function runs with mutex_ held, so it must not call Add or Answered on the same
      // script.
      answers = rule->answer(unit);
      // Erasing comes after the answer is built because it destroys the rule and invalidates the
      // iterator.
      if (rule->once) script_.rules_.erase(rule);
      ++script_.answered_;
    }
    for (const codec::CSTAMsg& answer : answers) link.Send(answer);
    return true;
  }

 private:
  PbxScript& script_;
};

void PbxScript::Add(ScriptRule rule) {
  std::lock_guard guard(mutex_);
  rules_.push_back(std::move(rule));
}

std::size_t PbxScript::Answered() const {
  std::lock_guard guard(mutex_);
  return answered_;
}

pbx_node_sim::HandlerFactory PbxScript::Handler() {
  // The factory and its handlers keep only a pointer or reference to the script, which must
  // outlive them.
  return [this] { return std::make_unique<LinkHandler>(*this); };
}

std::function<bool(const codec::CSTAMsg&)> InvokeOf(std::int64_t operation) {
  return [operation](const codec::CSTAMsg& unit) {
    return unit.choiceId == CSTAMsg::rOSECid && unit.rOSE != nullptr &&
           unit.rOSE->choiceId == ROSEapdus::roiv_apduCid && unit.rOSE->roiv_apdu != nullptr &&
           static_cast<std::int64_t>(unit.rOSE->roiv_apdu->operation_value) == operation;
  };
}

std::int32_t InvokeIdOf(const codec::CSTAMsg& unit) {
  if (unit.choiceId != CSTAMsg::rOSECid || unit.rOSE == nullptr ||
      unit.rOSE->choiceId != ROSEapdus::roiv_apduCid || unit.rOSE->roiv_apdu == nullptr) {
    // A unit that is not an invoke yields -1 instead of a null dereference.
    return -1;
  }
  return static_cast<std::int32_t>(static_cast<std::int64_t>(unit.rOSE->roiv_apdu->invokeID));
}

ScriptRule AnswerInvokes(std::int64_t operation,
                         std::function<codec::CSTAMsg(std::int32_t invokeId)> answer) {
  return {InvokeOf(operation), [answer = std::move(answer)](const codec::CSTAMsg& invoke) {
            std::vector<codec::CSTAMsg> answers;
            answers.push_back(answer(InvokeIdOf(invoke)));
            return answers;
          }};
}

codec::CSTAMsg ResultOf(std::int32_t invokeId, std::int64_t operation, asn1::AsnType* result) {
  return codec::Result(invokeId, static_cast<int>(operation), result);
}

}  // namespace korvane::testing
