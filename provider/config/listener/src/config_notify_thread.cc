/*
 * Runs the listener port on a thread of its own and passes each change on to the client. Run
 * creates the port, serves the loop until Quit, closes the port and then reports its end. The
 * mutex guards the client pointer, the started and ended flags and the bound port; the condition
 * variable wakes whoever waits for either flag. Start comes first, then one Stop, whose result
 * decides whether the object may be deleted.
 */
#include "korvane/platform/clock.h"
#include "korvane/provider/debug_output.h"
#include "korvane/provider/event_log.h"
#include "korvane/provider_config/config_notification_client.h"
#include "korvane/provider_config/xelt_reg.h"
#include "korvane/provider_config_listener/config_listener.h"

namespace korvane::provider {

CConfigNotifyThread::CConfigNotifyThread(std::uint32_t address, std::uint16_t port,
                                         CConfigNotificationClient* client)
    : address_(address), port_(port), m_Port(loop_), m_pClient(client) {}

// Joins only a thread that Stop has neither joined nor detached. It does not quit the loop, so
// Stop has to come first.
CConfigNotifyThread::~CConfigNotifyThread() {
  if (thread_.joinable()) thread_.join();
}

void CConfigNotifyThread::Start() {
  thread_ = std::thread([this] { Run(); });
}

void CConfigNotifyThread::Run() {
  InitInstance();
  loop_.Run();
  ExitInstance();
  const std::lock_guard lock(mutex_);
  ended_ = true;
  changed_.notify_all();
}

void CConfigNotifyThread::InitInstance() {
  TspOutputDebugString("Xelt_3rd DBA: CConfigNotifyThread::InitInstance\n");
  m_Port.m_pNotifyTarget = this;
  bool hasClient = false;
  {
    const std::lock_guard lock(mutex_);
    hasClient = m_pClient != nullptr;
  }
  // Without a port the thread still runs its loop until it is stopped.
  if (hasClient && !m_bPortCreated) m_bPortCreated = m_Port.Create(address_, port_);
  const std::lock_guard lock(mutex_);
  // Port 0 lets the system choose, so the real number is read back from the socket. The flag is
  // set after a failure too, otherwise a waiter for the port would block.
  boundPort_ = m_bPortCreated ? m_Port.LocalPort() : 0;
  started_ = true;
  changed_.notify_all();
}

void CConfigNotifyThread::ExitInstance() {
  // Closed on this thread and before ended_ is set, so once Stop returns true the port no longer
  // accepts.
  if (m_bPortCreated) m_Port.Close();
  m_bPortCreated = false;
  const std::lock_guard lock(mutex_);
  m_pClient = nullptr;
}

bool CConfigNotifyThread::Stop() {
  {
    const std::lock_guard lock(mutex_);
    m_pClient = nullptr;
  }
  loop_.Quit();
  platform::Clock& clock = platform::CurrentClock();
  const std::uint64_t start = clock.SteadyMilliseconds();
  std::unique_lock lock(mutex_);
  // Waited on the platform clock in 1 ms slices, so a fake clock in tests bounds it too.
  while (!ended_ &&
         clock.SteadyMilliseconds() - start < static_cast<std::uint64_t>(kStopWait.count())) {
    changed_.wait_for(lock, std::chrono::milliseconds(1));
    if (ended_) break;
    lock.unlock();
    clock.Sleep(std::chrono::milliseconds(1));
    lock.lock();
  }
  if (ended_) {
    lock.unlock();
    // Run sets ended_ while still holding the mutex, so the join is what makes sure it has
    // finished with the object before the caller deletes it. The lock is released first because
    // Run may be waiting for it.
    thread_.join();
    return true;
  }
  lock.unlock();
  thread_.detach();
  return false;
}

void CConfigNotifyThread::OnConfigChange() {
  // Copied out so that the load and the callback run without the mutex; Stop can then clear the
  // pointer during a long load.
  CConfigNotificationClient* client = nullptr;
  {
    const std::lock_guard lock(mutex_);
    client = m_pClient;
  }
  if (client == nullptr) return;
  CXeltReg::GetInstance()->Load();
  {
    // The load may wait long; a stop meanwhile means the provider is going away.
    const std::lock_guard lock(mutex_);
    if (m_pClient == nullptr) return;
  }
  client->OnConfigChange();
  WriteEventLog(nullptr, kEventSourceName, platform::EVENTLOG_INFORMATION_TYPE, 19, 4038,
                "Xelt_3rd DBA: TSP's OnConfigChange callback function called", 0, nullptr);
}

std::uint16_t CConfigNotifyThread::ListeningPortForTest() {
  // Blocks until InitInstance is done, so Start must have been called.
  std::unique_lock lock(mutex_);
  changed_.wait(lock, [this] { return started_; });
  return boundPort_;
}

}  // namespace korvane::provider
