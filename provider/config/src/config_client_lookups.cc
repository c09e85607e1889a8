// The configuration client's lookups and the ACD flag it writes.
#include <string>

#include "client_failure.h"
#include "korvane/provider/debug_output.h"
#include "korvane/provider/safe_format.h"
#include "korvane/provider_config/config_notification_client.h"
#include "korvane/provider_config/station.h"
#include "korvane/provider_config/xelt_reg.h"

namespace korvane::provider {
namespace {

template <typename... Args>
void Trace(const char* format, const Args&... args) {
  char text[kFormatBufferSize];
  wsprintf_PS(text, format, args...);
  TspOutputDebugString(text);
}

// Serves the trace texts only; the quotes keep an empty number visible as a pair of quotes.
std::string Quoted(std::string_view number) { return "\"" + std::string(number) + "\""; }

// One of the four node finders: -1 without an instance or on a failure, traced in any case
// with its arguments (as text) and result.
template <typename Lookup>
std::int32_t FindNodeOf(const char* finder, bool instance, const std::string& arguments,
                        Lookup&& lookup) {
  // Only the lookup runs under the guard. The trace comes after it, so a lookup that threw is
  // still traced, with -1 as its result.
  const std::int32_t node = GuardedStoreCall(finder, std::int32_t{-1}, [&] {
    return instance ? lookup(*CXeltReg::GetInstance()) : std::int32_t{-1};
  });
  Trace("Xelt_3rd.TSP: CConfigNotificationClient_TSP::%s(%s) = %d\n", finder, arguments.c_str(),
        node);
  return node;
}

}  // namespace

// Here a missing instance gives false, unlike in AttachNotifyClient, because the caller expects a
// filled record. The && keeps the store from being asked at all in that case.
bool CConfigNotificationClient_TSP::GetDevSpecificStruct(int nStn, _CAPS_DEVSPECIFIC* record) {
  return GuardedStoreCall("GetDevSpecificStruct", false, [&] {
    return m_bInstance && CXeltReg::GetInstance()->GetDevSpecificStruct(nStn, record);
  });
}

// Reports under the same operation name as the overload by station number, so a failure text does
// not tell which of the two threw.
bool CConfigNotificationClient_TSP::GetDevSpecificStruct(std::string_view szExtensionId,
                                                         _CAPS_DEVSPECIFIC* record) {
  return GuardedStoreCall("GetDevSpecificStruct", false, [&] {
    return m_bInstance && CXeltReg::GetInstance()->GetDevSpecificStruct(szExtensionId, record);
  });
}

// The index is handed on unchecked, which leaves its range to the store. False can mean no
// instance, a refusal by the store or an exception.
bool CConfigNotificationClient_TSP::GetAnnoucement(int index, ANNOUNCEMENT_RECORD* record) {
  return GuardedStoreCall("GetAnnoucement", false, [&] {
    return m_bInstance && CXeltReg::GetInstance()->GetAnnoucement(index, record);
  });
}

// Gives 0 without an instance and after an exception too, so a loop bounded by this count then
// runs zero times.
std::uint32_t CConfigNotificationClient_TSP::GetNumAnnoucements() {
  return GuardedStoreCall("GetNumAnnoucements", std::uint32_t{0}, [&] {
    return m_bInstance ? CXeltReg::GetInstance()->GetNumAnnoucements() : 0;
  });
}

std::int32_t CConfigNotificationClient_TSP::FindExtension(std::string_view deviceNumber) {
  // The store searches with the caller's own view; the quoted copy goes only to the trace.
  return FindNodeOf("FindExtension", m_bInstance, Quoted(deviceNumber),
                    [&](CXeltReg& store) { return store.FindExtensionNode(deviceNumber); });
}

std::int32_t CConfigNotificationClient_TSP::FindTrunk(std::string_view trunkNumber,
                                                      std::int32_t nTransportSelect,
                                                      bool bTransportSelected) {
  // Built for the trace alone, with the flag shown as 1 or 0: trunk 801 with transport 2 selected
  // reads "801", 2, 1.
  const std::string arguments = Quoted(trunkNumber) + ", " + std::to_string(nTransportSelect) +
                                ", " + std::to_string(bTransportSelected ? 1 : 0);
  return FindNodeOf("FindTrunk", m_bInstance, arguments, [&](CXeltReg& store) {
    return store.FindTrunkNode(trunkNumber, nTransportSelect, bTransportSelected);
  });
}

std::int32_t CConfigNotificationClient_TSP::FindACDGroup(std::string_view acdGroupNumber) {
  return FindNodeOf("FindACDGroup", m_bInstance, Quoted(acdGroupNumber),
                    [&](CXeltReg& store) { return store.FindACDGroupNode(acdGroupNumber); });
}

std::int32_t CConfigNotificationClient_TSP::FindGroup(std::string_view groupNumber) {
  return FindNodeOf("FindGroup", m_bInstance, Quoted(groupNumber),
                    [&](CXeltReg& store) { return store.FindGroupNode(groupNumber); });
}

std::int32_t CConfigNotificationClient_TSP::FindAllGroupMembers(std::string_view groupNumber,
                                                                std::vector<std::string>* members) {
  // Remembers where this call's members begin, since the caller's list may already hold entries.
  // The size is read outside the guard, so members must not be null.
  const std::size_t before = members->size();
  const std::int32_t count = GuardedStoreCall("FindAllGroupMembers", std::int32_t{0}, [&] {
    return m_bInstance ? CXeltReg::GetInstance()->FindAllGroupMembers(groupNumber, members) : 0;
  });
  // The view is copied into a std::string because %s needs a terminating zero, which a string_view
  // does not promise.
  Trace("Xelt_3rd.TSP: CConfigNotificationClient_TSP::FindAllGroupMembers(\"%s\") = %d\n",
        std::string(groupNumber).c_str(), count);
  // Lists only what this call added: with 2 entries before and 5 after, i runs from 2 to 4. After
  // an exception the count is 0, yet members added before the throw are still listed.
  for (std::size_t i = before; i < members->size(); ++i) {
    Trace("Xelt_3rd.TSP:   member \"%s\"\n", (*members)[i].c_str());
  }
  return count;
}

std::string CConfigNotificationClient_TSP::FindVirtualGroupMember(std::string_view groupNumber) {
  const std::string member =
      GuardedStoreCall("FindVirtualGroupMember", std::string(groupNumber), [&] {
        return m_bInstance ? CXeltReg::GetInstance()->GetVirtualGroupMember(groupNumber)
                           : std::string(groupNumber);
      });
  Trace("Xelt_3rd.TSP: CConfigNotificationClient_TSP::FindVirtualGroupMember(\"%s\") = \"%s\"\n",
        std::string(groupNumber).c_str(), member.c_str());
  return member;
}

bool CConfigNotificationClient_TSP::SetACDautoFlag(int nStation, bool bSet) {
  return GuardedStoreCall("SetACDautoFlag", false, [&] {
    // Without an instance nothing is written and the answer is still true, so true alone does not
    // prove that the flag was stored.
    if (!m_bInstance) return true;
    CXeltReg* store = CXeltReg::GetInstance();
    const std::uint32_t before = store->GetStationFlagByNumber(nStation);
    // Starts from the station's present flags so that the other bits survive. If FLAG_ACD_AUTO
    // were 4, setting it would turn 3 into 7 and clearing it would turn 7 back into 3.
    store->SetStationFlagByNumber(nStation,
                                  bSet ? before | FLAG_ACD_AUTO : before & ~FLAG_ACD_AUTO);
    // The result of saving becomes the method's result, and the save runs even if the bit already
    // had the wanted value. The trace then reads the flag back from the store instead of showing
    // the computed one.
    const bool saved = store->Save(1);
    Trace(
        "Xelt_3rd.TSP: CConfigNotificationClient_TSP::SetACDautoFlag(%d, %d): %lu, "
        "flag %08lxH -> %08lxH\n",
        static_cast<std::int32_t>(nStation), static_cast<std::int32_t>(bSet), FLAG_ACD_AUTO, before,
        store->GetStationFlagByNumber(nStation));
    return saved;
  });
}

bool CConfigNotificationClient_TSP::CloseDB() {
  return GuardedStoreCall("CloseDB", false, [&] {
    // Unlike RemoveInstance, this keeps m_bInstance set and the listener attached, so later calls
    // still go to the store.
    if (m_bInstance) CXeltReg::GetInstance()->CloseDatabase();
    return true;
  });
}

}  // namespace korvane::provider
