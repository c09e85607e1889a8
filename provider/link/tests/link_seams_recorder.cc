#include "link_seams_recorder.h"

#include <mutex>

namespace korvane::provider {
namespace {

std::mutex mutex;
std::vector<std::string> calls;
std::thread::id receiveThread;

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

void LinkSeamsRecorder::ReceivedOnThisThread() {
  std::lock_guard guard(mutex);
  receiveThread = std::this_thread::get_id();
}

}  // namespace korvane::provider
