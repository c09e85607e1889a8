/*
 * Each callback becomes one line of text in a log shared by the whole process, and a receive also
 * notes its thread and runs an action the test may have set. The log lives at namespace scope, so
 * lines and action carry over from test to test until Clear is called. One mutex guards the lines
 * and the thread id, but not the action, which must be set while no receive can be running.
 */
#include "link_seams_recorder.h"

#include <mutex>
#include <string>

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

// The noted receive thread is not reset here, so it can still be that of an earlier receive.
void LinkSeamsRecorder::Clear() {
  std::lock_guard guard(mutex);
  calls.clear();
  OnGetCsta3Data() = nullptr;
}

void LinkSeamsRecorder::Record(std::string call) {
  std::lock_guard guard(mutex);
  calls.push_back(std::move(call));
}

// Returned by reference so that a test can assign to it.
std::function<void(tapi::DWORD, const unsigned char*, tapi::DWORD)>&
LinkSeamsRecorder::OnGetCsta3Data() {
  static std::function<void(tapi::DWORD, const unsigned char*, tapi::DWORD)> action;
  return action;
}

// Before the first receive this is the default id, which equals that of no running thread.
std::thread::id LinkSeamsRecorder::GetCsta3DataThread() {
  std::lock_guard guard(mutex);
  return receiveThread;
}

void LinkSeamsRecorder::ReceivedOnThisThread() {
  std::lock_guard guard(mutex);
  receiveThread = std::this_thread::get_id();
}

void RecordingLinkCallbacks::ReceiveUnrecorded(tapi::DWORD length, const unsigned char* data,
                                               tapi::DWORD s) {
  LinkSeamsRecorder::ReceivedOnThisThread();
  if (auto& action = LinkSeamsRecorder::OnGetCsta3Data()) action(length, data, s);
}

bool RecordingLinkCallbacks::Receive(tapi::DWORD length, const unsigned char* data, tapi::DWORD s) {
  LinkSeamsRecorder::ReceivedOnThisThread();
  LinkSeamsRecorder::Record("GetCsta3Data(" + std::to_string(length) + "," + std::to_string(s) +
                            ")");
  // The line is already in the log, so it stays even if the action throws. The mutex is free
  // again, so the action may itself read Calls without a deadlock.
  if (auto& action = LinkSeamsRecorder::OnGetCsta3Data()) action(length, data, s);
  return true;
}

void RecordingLinkCallbacks::CheckConsistency() {
  LinkSeamsRecorder::Record("GarbageCollection()");
}
void RecordingLinkCallbacks::RequestAssociation(tapi::DWORD s) {
  LinkSeamsRecorder::Record(Call("SendAssociationRequest", s));
}
void RecordingLinkCallbacks::AbortAssociation(tapi::DWORD s) {
  LinkSeamsRecorder::Record(Call("C3_Send_CSTA_ABRT_apdu", s));
}
void RecordingLinkCallbacks::LinkUp(tapi::DWORD s) {
  LinkSeamsRecorder::Record(Call("Fire_STATE_CONNECTED", s));
}
void RecordingLinkCallbacks::ReestablishMonitoring() {
  LinkSeamsRecorder::Record("Reestablish_All_Monitoring()");
}
void RecordingLinkCallbacks::ReestablishLinks() {
  LinkSeamsRecorder::Record("Reestablish_All_CSTA_Links()");
}
void RecordingLinkCallbacks::ClearMonitors(tapi::DWORD s) {
  LinkSeamsRecorder::Record(Call("fn_xlt_MonitorClear", s));
}

// Created at the first call and kept until the program ends; callers share it and must not delete
// it.
RecordingLinkCallbacks& RecordingLinkCallbacks::Instance() {
  static RecordingLinkCallbacks callbacks;
  return callbacks;
}

}  // namespace korvane::provider
