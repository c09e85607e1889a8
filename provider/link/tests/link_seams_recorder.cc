#include "link_seams_recorder.h"

#include <mutex>

#include "korvane/provider_link/link_seams.h"

namespace korvane::provider {
namespace {

std::mutex mutex;
std::vector<std::string> calls;
std::thread::id receiveThread;

std::string Call(const char* name, tapi::DWORD value) {
  return std::string(name) + "(" + std::to_string(value) + ")";
}

}  // namespace

std::vector<std::string> LinkSeamsRecorder::Calls() {
  std::lock_guard guard(mutex);
  return calls;
}

void LinkSeamsRecorder::Clear() {
  std::lock_guard guard(mutex);
  calls.clear();
  OnGetCsta3Data() = nullptr;
}

void LinkSeamsRecorder::Record(std::string call) {
  std::lock_guard guard(mutex);
  calls.push_back(std::move(call));
}

std::function<void(tapi::DWORD, const unsigned char*, tapi::DWORD)>&
LinkSeamsRecorder::OnGetCsta3Data() {
  static std::function<void(tapi::DWORD, const unsigned char*, tapi::DWORD)> action;
  return action;
}

std::thread::id LinkSeamsRecorder::GetCsta3DataThread() {
  std::lock_guard guard(mutex);
  return receiveThread;
}

bool GetCsta3Data(tapi::DWORD length, const unsigned char* data, tapi::DWORD dwSwitchID) {
  {
    std::lock_guard guard(mutex);
    receiveThread = std::this_thread::get_id();
  }
  LinkSeamsRecorder::Record("GetCsta3Data(" + std::to_string(length) + "," +
                            std::to_string(dwSwitchID) + ")");
  if (auto& action = LinkSeamsRecorder::OnGetCsta3Data()) action(length, data, dwSwitchID);
  return true;
}

void GarbageCollection() { LinkSeamsRecorder::Record("GarbageCollection()"); }
void SendAssociationRequest(tapi::DWORD s) {
  LinkSeamsRecorder::Record(Call("SendAssociationRequest", s));
}
void C3_Send_CSTA_ABRT_apdu(tapi::DWORD s) {
  LinkSeamsRecorder::Record(Call("C3_Send_CSTA_ABRT_apdu", s));
}
void Fire_STATE_CONNECTED(tapi::DWORD s) {
  LinkSeamsRecorder::Record(Call("Fire_STATE_CONNECTED", s));
}
void Reestablish_All_Monitoring() { LinkSeamsRecorder::Record("Reestablish_All_Monitoring()"); }
void Reestablish_All_CSTA_Links() { LinkSeamsRecorder::Record("Reestablish_All_CSTA_Links()"); }

}  // namespace korvane::provider
