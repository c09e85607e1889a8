/*
 * Runs one link of the node over a stream connection. Incoming bytes pass through the frame
 * reader, and each complete message is decoded, recorded in the shared node state and then offered
 * to the handlers in order. Outgoing units go the other way: encoded, reported, framed and
 * written. Closing from this side and a disconnect by the peer both go through End, which marks
 * the session ended, updates the link count and tells the owner.
 */
#include "link_session.h"

#include <algorithm>
#include <string>
#include <utility>

#include "korvane/link_framing/client_frame.h"
#include "korvane/pbx_node_sim/units.h"

namespace korvane::pbx_node_sim {

namespace {

// One line per unit; with the hex asked for, its masked octets and decoded text after it.
std::string UnitReport(int link, const char* direction, std::span<const std::uint8_t> octets,
                       const codec::CSTAMsg* unit, bool hex) {
  std::string text = "link " + std::to_string(link) + " " + direction + " " +
                     (unit != nullptr ? UnitSummary(*unit) : "(not a CSTA unit)") + "\n";
  if (!hex) return text;
  text += MaskedHex(octets) + "\n";
  if (unit != nullptr) text += UnitText(*unit) + "\n";
  return text;
}

}  // namespace

LinkSession::LinkSession(platform::EventLoop& loop, asio::ip::tcp::socket socket, int number,
                         NodeState& state, std::vector<std::unique_ptr<IUnitHandler>> handlers,
                         std::function<void(int)> onEnded)
    : number_(number), state_(state), handlers_(std::move(handlers)), onEnded_(std::move(onEnded)) {
  // StreamHandler is a private base, so the conversion has to be made here inside the class;
  // make_unique has no access to it.
  platform::StreamHandler& handler = *this;
  connection_ = std::make_unique<platform::StreamConnection>(loop, std::move(socket), handler);
}

LinkSession::~LinkSession() = default;

bool LinkSession::Send(const codec::CSTAMsg& unit) {
  Octets octets = EncodeUnit(unit);
  if (octets.empty()) return false;
  // Checked before the report, so that the verbose output shows no unit as sent on an ended link.
  if (ended_) return false;
  ReportUnit("->", octets, &unit);
  return SendOctets(octets);
}

std::vector<std::uint8_t> FramesOf(std::span<const std::uint8_t> octets, std::size_t count) {
  // Every copy takes the header plus the octets, so 3 copies of 16 octets need 3 * (kHeaderSize +
  // 16) bytes. A count of 0 gives an empty buffer, the same result as octets too long for a frame.
  const std::size_t frameSize = link::client_frame::kHeaderSize + octets.size();
  std::vector<std::uint8_t> frames(frameSize * count);
  for (std::size_t at = 0; at < frames.size(); at += frameSize) {
    if (!link::client_frame::WriteHeader(octets.size(), frames.data() + at)) return {};
    std::copy(octets.begin(), octets.end(), frames.begin() + at + link::client_frame::kHeaderSize);
  }
  return frames;
}

// Writes no report of its own, so octets that reach it without passing through Send do not show in
// the verbose output.
bool LinkSession::SendOctets(std::span<const std::uint8_t> octets) {
  std::vector<std::uint8_t> frame = FramesOf(octets, 1);
  return !frame.empty() && SendFrames(std::move(frame));
}

bool LinkSession::SendFrames(std::vector<std::uint8_t>&& frames) {
  if (ended_) return false;
  return connection_->Write(std::move(frames));
}

void LinkSession::Close() {
  if (ended_) return;
  connection_->Close();
  End("closed");
}

void LinkSession::CloseAfterSending() {
  if (ended_) return;
  // The session counts as ended from here on: IsOpen turns false and later sends are refused,
  // without waiting for the drain.
  connection_->CloseAfterDrain();
  End("closed after sending");
}

void LinkSession::ReportUnit(const char* direction, std::span<const std::uint8_t> octets,
                             const codec::CSTAMsg* unit) {
  if (state_.verbose()) state_.Report(UnitReport(number_, direction, octets, unit, state_.hex()));
}

void LinkSession::Log(std::string_view line) { state_.Log(line); }

std::int32_t LinkSession::NextInvokeId() {
  std::int32_t id = nextInvokeId_;
  // The ids run from 1 to 32767 and then start again at 1, so 0 and negative ids are not handed
  // out.
  nextInvokeId_ = id == 32767 ? 1 : id + 1;
  return id;
}

void LinkSession::End(const char* how) {
  // Set first, so that whatever runs from the calls below already finds the link closed. The owner
  // is told last, once the link count is right.
  ended_ = true;
  state_.Report("link " + std::to_string(number_) + " " + how + "\n");
  state_.LinkEnded();
  onEnded_(number_);
}

// Handles at most one message for each call and returns how many bytes the reader used. A rejected
// frame is reported but does not end the session here.
platform::DataResult LinkSession::OnData(std::span<const std::uint8_t> bytes) {
  link::ClientFrameReader::Result result = reader_.Feed(bytes);
  if (result.status == link::ClientFrameReader::Status::kMessage) {
    OnMessage(reader_.Message());
  } else if (result.status == link::ClientFrameReader::Status::kRejected) {
    state_.Report("link " + std::to_string(number_) + " <- frame rejected\n");
  }
  return platform::DataResult::Used(result.used);
}

void LinkSession::OnMessage(std::span<const std::uint8_t> octets) {
  // Null when the octets do not decode. Such a unit is still reported and recorded with its
  // octets, but no handler sees it.
  std::shared_ptr<const codec::CSTAMsg> unit = DecodeUnit(octets);
  ReportUnit("<-", octets, unit.get());
  // Read before the unit is recorded: a test that waits for the unit may change the
  // behaviour at once, and the unit must meet the behaviour it arrived under.
  const NodeBehaviour behaviour = state_.Behaviour();
  ReceivedUnit received{number_, {octets.begin(), octets.end()}, unit};
  // Evaluated before the move into Record, which empties `received`. A unit left unanswered is
  // still recorded, so a test can wait for it.
  const bool unanswered =
      behaviour.silent || (behaviour.unanswered && behaviour.unanswered(received));
  state_.Record(std::move(received));
  if (unit == nullptr || unanswered) return;
  for (auto& handler : handlers_) {
    // The first handler that returns true keeps the unit from the rest. The chain also stops when
    // a handler has closed the link, as later answers could not be sent.
    if (handler->OnUnit(*this, *unit) || ended_) return;
  }
}

void LinkSession::OnDisconnect(std::error_code error) {
  // The temporary string lives until End returns, and End keeps no pointer to it.
  End(("ended by the peer (" + error.message() + ")").c_str());
}

}  // namespace korvane::pbx_node_sim
