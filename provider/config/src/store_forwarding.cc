// The store's members that its back end and change sink answer (store_interfaces.h).
#include "korvane/provider_config/store_interfaces.h"
#include "korvane/provider_config/xelt_reg.h"

namespace korvane::provider {

// The back end is looked up on each call, so a newly installed one answers from the next call on.
// GetInstance calls this with m_csLock held, and again on later calls as long as the answer is
// false.
bool CXeltReg::Load() { return InstalledStoreBackEnd().Load(*this); }

bool CXeltReg::Save(int bCloseDatabase) {
  return InstalledStoreBackEnd().Save(*this, bCloseDatabase);
}

void CXeltReg::OpenDatabase() { InstalledStoreBackEnd().OpenDatabase(*this); }

void CXeltReg::CloseDatabase() { InstalledStoreBackEnd().CloseDatabase(*this); }

// This overload asks the back end by extension, while the one taking an int reads m_arrDevSpecific
// in memory. Without a back end the answer is false and the record is not written.
bool CXeltReg::GetDevSpecificStruct(std::string_view szExtensionId, _CAPS_DEVSPECIFIC* record) {
  return InstalledStoreBackEnd().GetDevSpecificStruct(*this, szExtensionId, record);
}

// Without an installed back end this and the other node finders answer -1.
int CXeltReg::FindExtensionNode(std::string_view deviceNumber) {
  return InstalledStoreBackEnd().FindExtensionNode(*this, deviceNumber);
}

int CXeltReg::FindGroupNode(std::string_view groupNumber) {
  return InstalledStoreBackEnd().FindGroupNode(*this, groupNumber);
}

int CXeltReg::FindACDGroupNode(std::string_view acdGroupNumber) {
  return InstalledStoreBackEnd().FindACDGroupNode(*this, acdGroupNumber);
}

int CXeltReg::FindTrunkNode(std::string_view trunkNumber, std::int32_t nTransportSelect,
                            bool bTransportSelected) {
  return InstalledStoreBackEnd().FindTrunkNode(*this, trunkNumber, nTransportSelect,
                                               bTransportSelected);
}

int CXeltReg::FindAllGroupMembers(std::string_view groupNumber, std::vector<std::string>* members) {
  return InstalledStoreBackEnd().FindAllGroupMembers(*this, groupNumber, members);
}

void CXeltReg::NotifyProvider() { InstalledStoreBackEnd().NotifyProvider(*this); }

// This goes to the change sink, which is installed separately from the back end; replacing one
// leaves the other in place.
void CXeltReg::SetNotifyClient(CConfigNotificationClient* client) {
  InstalledStoreChangeSink().SetNotifyClient(*this, client);
}

}  // namespace korvane::provider
