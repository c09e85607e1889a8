/*
 * Plays both the CAPI driver and the far end of the call in one process-wide state. A message put
 * by the application is recorded and answered at once, under the same lock: the confirmations and
 * indications go into the inbox, from which the application waits for and fetches them. The
 * control calls change how later requests are answered or add far-end messages to the same inbox.
 * An application must register before it can put, wait or fetch, and its LISTEN_REQ sets the
 * controller number that the messages built here carry.
 */
#include "capi_loopback.h"

#include <sys/time.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <cstring>
#include <deque>
#include <memory>
#include <mutex>
#include <set>
#include <vector>

// C linkage keeps the names unmangled, so dlsym finds them; the attribute exports them even when
// the build hides symbols by default.
#define CAPI_EXPORT extern "C" __attribute__((visibility("default")))

namespace {

using Bytes = std::vector<unsigned char>;

constexpr unsigned kNoError = 0;
constexpr unsigned kIllegalApplication = 0x1101;
constexpr unsigned kIllegalMessage = 0x1102;
constexpr unsigned kQueueEmpty = 0x1104;
constexpr unsigned kNoPlciAvailable = 0x2003;  // CONNECT_CONF info
constexpr unsigned char kFirstPlci = 0x41;
constexpr unsigned char kInfoCause = 0x08;  // info number of the cause element

// Everything here is guarded by mutex. The entry points and control calls take it; the helpers
// that get a Loopback& expect it to be held already.
struct Loopback {
  std::mutex mutex;
  std::condition_variable arrived;
  unsigned installed = 0;
  unsigned registerResult = 0;
  unsigned controllers = 2;
  bool answerDisconnect = true;
  bool confirmInfo = true;
  // The values of the last registration attempt; args[0] is also the limit on PLCIs in TakePlci.
  unsigned args[3] = {};
  unsigned applicationId = 0;
  unsigned nextApplicationId = 0;
  bool registered = false;
  unsigned char controller = 0;
  std::uint16_t number = 0x8000;  // numbers of the far end's indications
  std::deque<Bytes> inbox;
  // The message last handed out; the application's pointer is valid until the next successful
  // fetch replaces it.
  std::unique_ptr<unsigned char[]> fetched;
  std::vector<Bytes> puts;
  std::vector<Bytes> heldInfo;  // INFO_REQ headers whose confirmation is held back
  // The controller's PLCIs: taken by CONNECT_REQ, freed only by a DISCONNECT_RESP that
  // names them (a release leaves them taken), at most as many as the logical
  // connections of the last registration.
  std::set<unsigned char> plcis;
  unsigned char callPlci = 0;  // the PLCI of the latest call
  unsigned refusals = 0;       // calls still to be refused by the network
  unsigned char refusalCause = 0;
};

Loopback& State() {
  static Loopback state;
  return state;
}

// Low byte first: 0x2003 becomes 03 20. The bytes at `at` and `at + 1` must exist, as nothing is
// checked here.
void PutWord(Bytes& bytes, std::size_t at, unsigned value) {
  bytes[at] = static_cast<unsigned char>(value);
  bytes[at + 1] = static_cast<unsigned char>(value >> 8);
}

// Builds the 12-byte header with the length still 0; Deliver fills it in once the parameters are
// appended. Bytes 10 and 11 stay 0.
Bytes Header(Loopback& s, unsigned char command, unsigned char subcommand, unsigned number,
             unsigned char plci) {
  Bytes message(12, 0);
  PutWord(message, 2, s.applicationId);
  message[4] = command;
  message[5] = subcommand;
  PutWord(message, 6, number);
  message[8] = s.controller;
  message[9] = plci;
  return message;
}

// With sealLength off, the first two bytes go out as the caller wrote them, so a test can send a
// message that lies about its length.
void Deliver(Loopback& s, Bytes message, bool sealLength = true) {
  if (sealLength) PutWord(message, 0, static_cast<unsigned>(message.size()));
  s.inbox.push_back(std::move(message));
  s.arrived.notify_all();
}

// Repeats the request's command and message number, so the application can match the two. The
// result is 14 bytes: the header and a zero info word.
void Confirm(Loopback& s, const unsigned char* request, unsigned char plci) {
  Bytes message = Header(s, request[4], 0x81, request[6] | (request[7] << 8), plci);
  message.insert(message.end(), {0, 0});  // info: no error
  Deliver(s, std::move(message));
}

void Indicate(Loopback& s, unsigned char command, Bytes parameters) {
  Bytes message = Header(s, command, 0x82, s.number++, s.callPlci);
  message.insert(message.end(), parameters.begin(), parameters.end());
  Deliver(s, std::move(message));
}

// Takes the lowest free PLCI, or gives 0 when the limit is reached. With two connections the calls
// get 0x41, 0x42 and then 0; once 0x41 is freed, it is the next one given.
unsigned char TakePlci(Loopback& s) {
  if (s.plcis.size() >= s.args[0]) return 0;
  unsigned char plci = kFirstPlci;
  while (s.plcis.contains(plci)) ++plci;
  s.plcis.insert(plci);
  return plci;
}

// CONNECT_REQ: the call is accepted at once, or refused by the network with a cause (an
// INFO_IND with the cause and a DISCONNECT_IND), or by the controller when no PLCI is free.
void Call(Loopback& s, const unsigned char* request) {
  unsigned char plci = TakePlci(s);
  if (plci == 0) {
    Bytes message = Header(s, 0x02, 0x81, request[6] | (request[7] << 8), 0);
    message.insert(message.end(), {static_cast<unsigned char>(kNoPlciAvailable),
                                   static_cast<unsigned char>(kNoPlciAvailable >> 8)});
    Deliver(s, std::move(message));
    return;
  }
  // Set before any indication is built, because Indicate addresses its message to callPlci.
  s.callPlci = plci;
  Confirm(s, request, plci);
  if (s.refusals == 0) {
    Indicate(s, 0x03, {0, 0, 0});  // connected number, subaddress, LLC
    return;
  }
  --s.refusals;
  // Cause 17 becomes 0x91. It ends the two-byte cause element and is the low byte of the reason,
  // which then reads 0x3491.
  auto cause = static_cast<unsigned char>(0x80 | s.refusalCause);
  Indicate(s, 0x08, {kInfoCause, 0, 2, 0x80, cause});
  Indicate(s, 0x04, {cause, 0x34});  // reason 0x34xx: the network's cause
}

// What the application answers: a DISCONNECT_RESP frees the PLCI it names.
void Respond(Loopback& s, const unsigned char* response) {
  // Only the answer to a DISCONNECT_IND frees anything; naming a PLCI that is not taken changes
  // nothing.
  if (response[4] == 0x04) s.plcis.erase(response[9]);
}

// The far end's part of the call.
void Answer(Loopback& s, const unsigned char* message) {
  unsigned char command = message[4];
  if (message[5] == 0x83) Respond(s, message);
  if (message[5] != 0x80) return;
  switch (command) {
    case 0x05:  // LISTEN_REQ
      // Stored before Confirm, since Header copies it into the confirmation too.
      s.controller = message[8];
      Confirm(s, message, 0);
      break;
    case 0x02:  // CONNECT_REQ
      Call(s, message);
      break;
    case 0x08:  // INFO_REQ
      if (s.confirmInfo) {
        Confirm(s, message, s.callPlci);
      } else {
        // The 12 header bytes are enough, as Confirm reads only the command and the message
        // number.
        s.heldInfo.emplace_back(message, message + 12);
      }
      break;
    case 0x04:  // DISCONNECT_REQ
      Confirm(s, message, s.callPlci);
      if (s.answerDisconnect) Indicate(s, 0x04, {0, 0});
      break;
    default:
      break;
  }
}

}  // namespace

// --- CAPI 2.0 entry points ---------------------------------------------------------------

CAPI_EXPORT unsigned capi20_isinstalled() {
  std::lock_guard guard(State().mutex);
  return State().installed;
}

// The arguments are recorded before the checks, so a test can read them even after a refused
// registration. PLCIs left over from an earlier application stay taken and count against the new
// limit.
CAPI_EXPORT unsigned capi20_register(unsigned connections, unsigned blocks, unsigned blockLength,
                                     unsigned* applicationId) {
  Loopback& s = State();
  std::lock_guard guard(s.mutex);
  s.args[0] = connections;
  s.args[1] = blocks;
  s.args[2] = blockLength;
  if (s.registerResult != kNoError) return s.registerResult;
  if (s.registered) return 0x1001;  // one application at a time
  s.registered = true;
  // Numbers are not reused: after a release the next application gets 2 instead of 1, and calls
  // that still use 1 are refused.
  s.applicationId = ++s.nextApplicationId;
  s.inbox.clear();
  *applicationId = s.applicationId;
  return kNoError;
}

CAPI_EXPORT unsigned capi20_release(unsigned applicationId) {
  Loopback& s = State();
  std::lock_guard guard(s.mutex);
  if (!s.registered || applicationId != s.applicationId) return kIllegalApplication;
  s.registered = false;
  s.inbox.clear();
  // Wakes a thread blocked in capi20_waitformessage, which then returns kIllegalApplication;
  // without this a wait with no timeout would not end.
  s.arrived.notify_all();
  return kNoError;
}

CAPI_EXPORT unsigned capi20_put_message(unsigned applicationId, unsigned char* message) {
  Loopback& s = State();
  std::lock_guard guard(s.mutex);
  if (!s.registered || applicationId != s.applicationId) return kIllegalApplication;
  // The length comes from the message's own first two bytes, so the caller's buffer must really
  // hold that much. Messages shorter than a header are neither recorded nor answered, which lets
  // Answer read the header bytes unchecked.
  std::size_t length = message[0] | (message[1] << 8);
  if (length < 12) return kIllegalMessage;
  s.puts.emplace_back(message, message + length);
  Answer(s, message);
  return kNoError;
}

CAPI_EXPORT unsigned capi20_get_message(unsigned applicationId, unsigned char** message) {
  Loopback& s = State();
  std::lock_guard guard(s.mutex);
  if (!s.registered || applicationId != s.applicationId) return kIllegalApplication;
  if (s.inbox.empty()) return kQueueEmpty;
  const Bytes& next = s.inbox.front();
  // Replaces, and so frees, the buffer of the previous fetch. An empty inbox returns earlier and
  // leaves that buffer alone.
  s.fetched = std::make_unique<unsigned char[]>(next.size());
  std::memcpy(s.fetched.get(), next.data(), next.size());
  s.inbox.pop_front();
  *message = s.fetched.get();
  return kNoError;
}

// Waits without limit when timeout is null, otherwise for its sum: 1 s and 500000 us make 1.5 s.
// The message stays in the inbox for capi20_get_message to take.
CAPI_EXPORT unsigned capi20_waitformessage(unsigned applicationId, struct timeval* timeout) {
  Loopback& s = State();
  std::unique_lock guard(s.mutex);
  auto settled = [&] {
    return !s.registered || applicationId != s.applicationId || !s.inbox.empty();
  };
  if (timeout == nullptr) {
    s.arrived.wait(guard, settled);
  } else {
    auto wait = std::chrono::seconds(timeout->tv_sec) + std::chrono::microseconds(timeout->tv_usec);
    if (!s.arrived.wait_for(guard, wait, settled)) return kQueueEmpty;
  }
  // The wait also ends when the application is released, so this is checked again before success
  // is reported.
  if (!s.registered || applicationId != s.applicationId) return kIllegalApplication;
  return kNoError;
}

namespace {
// Copies without a bound: the buffer must have room for the text and its final zero, 17 bytes for
// the longest one used here.
unsigned char* Text(unsigned char* buffer, const char* text) {
  std::strcpy(reinterpret_cast<char*>(buffer), text);
  return buffer;
}
}  // namespace

CAPI_EXPORT unsigned char* capi20_get_manufacturer(unsigned, unsigned char* buffer) {
  return Text(buffer, "korvane loopback");
}

CAPI_EXPORT unsigned char* capi20_get_version(unsigned, unsigned char* buffer) {
  return Text(buffer, "2.0");
}

CAPI_EXPORT unsigned char* capi20_get_serial_number(unsigned, unsigned char* buffer) {
  return Text(buffer, "0000001");
}

CAPI_EXPORT unsigned capi20_get_profile(unsigned, unsigned char* buffer) {
  std::lock_guard guard(State().mutex);
  // Clears 64 bytes, so the buffer must be at least that large; the controller count then goes in
  // low byte first.
  std::memset(buffer, 0, 64);
  buffer[0] = static_cast<unsigned char>(State().controllers);
  buffer[1] = static_cast<unsigned char>(State().controllers >> 8);
  return kNoError;
}

// --- Control calls of the tests ----------------------------------------------------------

CAPI_EXPORT void capi_loopback_configure(unsigned installed, unsigned registerResult,
                                         unsigned controllers) {
  std::lock_guard guard(State().mutex);
  State().installed = installed;
  State().registerResult = registerResult;
  State().controllers = controllers;
}

CAPI_EXPORT void capi_loopback_set_answers(int answerDisconnect, int confirmInfo) {
  std::lock_guard guard(State().mutex);
  State().answerDisconnect = answerDisconnect != 0;
  State().confirmInfo = confirmInfo != 0;
}

// Sends the confirmations that were held back while confirmInfo was off.
CAPI_EXPORT void capi_loopback_confirm_held() {
  Loopback& s = State();
  std::lock_guard guard(s.mutex);
  // Confirmed in the order they were put, under the PLCI of the latest call; the list is then
  // emptied so that none is confirmed twice.
  for (const Bytes& request : s.heldInfo) Confirm(s, request.data(), s.callPlci);
  s.heldInfo.clear();
}

CAPI_EXPORT int capi_loopback_registered() {
  std::lock_guard guard(State().mutex);
  return State().registered ? 1 : 0;
}

CAPI_EXPORT void capi_loopback_register_args(unsigned* connections, unsigned* blocks,
                                             unsigned* blockLength) {
  std::lock_guard guard(State().mutex);
  *connections = State().args[0];
  *blocks = State().args[1];
  *blockLength = State().args[2];
}

CAPI_EXPORT void capi_loopback_refuse_calls(unsigned count, unsigned cause) {
  std::lock_guard guard(State().mutex);
  State().refusals = count;
  // Only seven bits are kept, as Call sets the top bit itself.
  State().refusalCause = static_cast<unsigned char>(cause & 0x7F);
}

CAPI_EXPORT std::size_t capi_loopback_plcis_in_use() {
  std::lock_guard guard(State().mutex);
  return State().plcis.size();
}

CAPI_EXPORT std::size_t capi_loopback_put_count() {
  std::lock_guard guard(State().mutex);
  return State().puts.size();
}

// Returns the full length even when fewer bytes were copied, so a caller can tell that its buffer
// was too small. 0 means no such message, since recorded ones have at least 12 bytes.
CAPI_EXPORT std::size_t capi_loopback_put_at(std::size_t index, unsigned char* buffer,
                                             std::size_t capacity) {
  std::lock_guard guard(State().mutex);
  if (index >= State().puts.size()) return 0;
  const Bytes& message = State().puts[index];
  std::memcpy(buffer, message.data(), std::min(capacity, message.size()));
  return message.size();
}

// Ten bytes of data go out as an element of length 11. The mutex is not taken here, because
// capi_loopback_send_info takes it and a second lock on the same thread would deadlock.
CAPI_EXPORT void capi_loopback_send_user_data(const unsigned char* data, std::size_t length) {
  Bytes element = {0x00};  // protocol discriminator
  element.insert(element.end(), data, data + length);
  capi_loopback_send_info(0x7E, element.data(), element.size());
}

CAPI_EXPORT void capi_loopback_send_info(unsigned infoNumber, const unsigned char* element,
                                         std::size_t length) {
  Loopback& s = State();
  std::lock_guard guard(s.mutex);
  // The info number takes two bytes, low first, and the element length one, so the length must fit
  // in a byte.
  Bytes parameters = {static_cast<unsigned char>(infoNumber),
                      static_cast<unsigned char>(infoNumber >> 8),
                      static_cast<unsigned char>(length)};
  parameters.insert(parameters.end(), element, element + length);
  Indicate(s, 0x08, std::move(parameters));
}

CAPI_EXPORT void capi_loopback_send_raw(const unsigned char* message, std::size_t length) {
  Loopback& s = State();
  std::lock_guard guard(s.mutex);
  Deliver(s, Bytes(message, message + length), false);
}

CAPI_EXPORT void capi_loopback_connect_active() {
  Loopback& s = State();
  std::lock_guard guard(s.mutex);
  Indicate(s, 0x03, {0, 0, 0});
}

// The PLCI stays taken until the application answers with DISCONNECT_RESP.
CAPI_EXPORT void capi_loopback_clear_call() {
  Loopback& s = State();
  std::lock_guard guard(s.mutex);
  Indicate(s, 0x04, {0, 0});
}
