// The configuration-change listener: a thread of its own with its own event loop and a TCP
// port (the store's m_iTSPSyncPort on m_dwTSPIPAddress, backlog 5). A configuration manager
// on this PC opens a connection and sends the reload frame (link_framing/reload_frame.h), the
// four octets 26 80 01 41; the
// thread then reloads the store and tells its client, which evaluates the new configuration.
//
// Each connection carries one value. Peers that are not this PC (none of
// CurrentHostAddresses(), not 127.0.0.1) are closed unread; a connection that has not sent
// four octets within kReadLimit on the platform clock, or closes early, is closed, and the
// listener goes on. Anything after the first four octets is ignored.
//
// Thread rules: Start and Stop from the store's thread (under SetConfigNotifyClient);
// the port, its connections and OnConfigChange run on the listener thread alone. The client
// pointer is read and cleared under a lock, so no callback starts after Stop cleared it. A
// thread that has not ended within kStopWait is left to itself: its object (loop, socket)
// is then never destroyed, so the thread never touches freed memory.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <thread>

#include "korvane/platform/event_loop.h"
#include "korvane/platform/tcp_acceptor.h"

namespace korvane::provider {

class CConfigNotificationClient;
class CXeltReg;

// The running provider's answer to the store's SetNotifyClient (its change sink asks this):
// starts the store's listener thread for the client, or stops it for null. A second start
// while one runs changes nothing.
void SetConfigNotifyClient(CXeltReg& store, CConfigNotificationClient* client);

class CListenNotifyTarget {
 public:
  virtual void OnConfigChange() = 0;

 protected:
  ~CListenNotifyTarget() = default;
};

// The listening socket and the connections it accepted, on the listener's loop.
class CConfigListenerPort final : public platform::AcceptHandler {
 public:
  static constexpr std::chrono::milliseconds kReadLimit{5000};
  static constexpr int kBacklog = 5;

  explicit CConfigListenerPort(platform::EventLoop& loop);
  ~CConfigListenerPort() override;

  // Binds and listens; traces the outcome. False when the port could not be made or listen.
  bool Create(std::uint32_t address, std::uint16_t port);
  void Close();
  std::uint16_t LocalPort() const { return acceptor_.port(); }

  void OnAccept(asio::ip::tcp::socket socket) override;
  void OnAcceptError(std::error_code error) override;

  CListenNotifyTarget* m_pNotifyTarget = nullptr;

 private:
  class Connection;
  void Finish(std::uint32_t id);

  platform::EventLoop& loop_;
  platform::TcpAcceptor acceptor_;
  std::uint64_t timerOwner_;
  std::uint32_t nextConnection_ = 0;
  std::map<std::uint32_t, std::shared_ptr<Connection>> connections_;
};

class CConfigNotifyThread final : public CListenNotifyTarget {
 public:
  static constexpr std::chrono::milliseconds kStopWait{5000};

  // The port to listen on; the thread starts at Start.
  CConfigNotifyThread(std::uint32_t address, std::uint16_t port, CConfigNotificationClient* client);
  ~CConfigNotifyThread();
  CConfigNotifyThread(const CConfigNotifyThread&) = delete;
  CConfigNotifyThread& operator=(const CConfigNotifyThread&) = delete;

  void Start();
  // Clears the client, quits the loop and waits up to kStopWait on the platform clock. True
  // when the thread ended (the object may then be deleted); false: it was detached.
  bool Stop();

  void OnConfigChange() override;

  // The bound port once listening (0 before, or when listening failed).
  std::uint16_t ListeningPortForTest();

 private:
  void Run();
  void InitInstance();
  void ExitInstance();

  const std::uint32_t address_;
  const std::uint16_t port_;
  platform::EventLoop loop_;
  CConfigListenerPort m_Port;
  bool m_bPortCreated = false;

  std::mutex mutex_;
  std::condition_variable changed_;
  CConfigNotificationClient* m_pClient;
  bool started_ = false;  // InitInstance done
  bool ended_ = false;
  std::uint16_t boundPort_ = 0;
  std::thread thread_;
};

}  // namespace korvane::provider
