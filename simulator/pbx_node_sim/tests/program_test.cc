// pbx_node_sim as a process: it listens, answers an association over a plain socket,
// prints the units it exchanges (one line each, their octets and text on request) without
// their passwords, and stops on SIGTERM.
#include <gtest/gtest.h>
#include <signal.h>

#include <asio/io_context.hpp>
#include <asio/ip/tcp.hpp>
#include <asio/read.hpp>
#include <asio/write.hpp>
#include <filesystem>
#include <string>
#include <vector>

#include "korvane/codec_testing/hex.h"
#include "korvane/link_framing/client_frame.h"
#include "korvane/pbx_node_sim/settings.h"
#include "korvane/pbx_node_sim/units.h"
#include "korvane/platform/registry.h"
#include "korvane/process_testing/child_process.h"
#include "korvane/testing/temp_root.h"

namespace korvane::pbx_node_sim {
namespace {

using korvane::testing::ChildProcess;
using korvane::testing::ReadWholeFile;
using korvane::testing::WaitForText;

std::filesystem::path OutputFile() { return korvane::testing::CurrentTestRoot() / "sim.out"; }

// The port from the line "pbx_node_sim: listening on 127.0.0.1:<port>".
std::uint16_t ListeningPort(const std::filesystem::path& output) {
  // The address is part of the marker, so a program listening elsewhere yields 0.
  const std::string marker = "listening on 127.0.0.1:";
  if (!WaitForText(output, "\n")) return 0;  // the line is written whole
  std::string text = ReadWholeFile(output);
  std::size_t at = text.find(marker);
  if (at == std::string::npos) return 0;
  // stoi stops at the first character that is not a digit, so the rest of the output does no harm.
  // A result of 0 means failure, which callers must check before connecting.
  return static_cast<std::uint16_t>(std::stoi(text.substr(at + marker.size())));
}

// Puts the three-octet client header before the body. The tests' reading side takes the length
// back out of the header's last two octets.
Octets Framed(const Octets& body) {
  Octets frame(3 + body.size());
  link::client_frame::WriteHeader(body.size(), frame.data());
  std::copy(body.begin(), body.end(), frame.begin() + 3);
  return frame;
}

// Runs the program with `options`, logs in over a plain socket and returns what it printed
// once the node's systemStatus invoke went out.
std::string OutputOfALogin(const std::vector<std::string>& options) {
  std::filesystem::path output = OutputFile();
  // Port 0 lets the system choose a free port, so runs do not collide; the real number has to be
  // read from the output. The caller's options come after it.
  std::vector<std::string> argv = {KORVANE_PBX_NODE_SIM, "--port", "0"};
  argv.insert(argv.end(), options.begin(), options.end());
  ChildProcess sim(argv, output);
  std::uint16_t port = ListeningPort(output);
  EXPECT_NE(port, 0) << ReadWholeFile(output);
  // EXPECT_NE records the failure but goes on, and ASSERT_NE cannot be used in a function that
  // returns a value, hence the return by hand.
  if (port == 0) return "";

  asio::io_context io;
  asio::ip::tcp::socket socket(io);
  socket.connect({asio::ip::address_v4::loopback(), port});
  CstaLogin login = DefaultPbxNodeSettings().logins.front();
  asio::write(socket, asio::buffer(Framed(EncodeUnit(MakeAarq(login.user, login.password)))));
  std::uint8_t header[3];
  asio::read(socket, asio::buffer(header));
  // The length is the low seven bits of the second octet times 256, plus the third. The top bit of
  // the second octet is masked off and does not count.
  Octets aare(header[2] + (header[1] & 0x7Fu) * 256u);
  asio::read(socket, asio::buffer(aare));
  // The AARE's result field in BER: tag A2, length 3, then an INTEGER of one octet with value 0,
  // accepted. The login test below looks for the same octets to tell acceptance from refusal.
  EXPECT_NE(korvane::testing::ToHex(aare).find("A2 03 02 01 00"), std::string::npos);

  // The signal must wait for this line, or the program could stop before printing it. The output
  // is read again only after the process has ended, when it is complete.
  EXPECT_TRUE(WaitForText(output, "systemStatus")) << ReadWholeFile(output);
  EXPECT_TRUE(sim.Signal(SIGTERM));
  EXPECT_EQ(sim.Wait(), 0);
  return ReadWholeFile(output);
}

TEST(PbxNodeProgramTest, PrintsEachUnitAsOneLineByItsName) {
  const std::string text = OutputOfALogin({"--verbose"});
  // One string covers all three lines, so their order is checked too, and that nothing is printed
  // between them. The leading newline ties the first to the start of a line.
  EXPECT_NE(text.find("\nlink 1 <- aarq\nlink 1 -> aare\nlink 1 -> systemStatus invoke 1\n"),
            std::string::npos)
      << text;
  // The AARQ's encoding starts with octet 60, as the next test expects with --hex, so its absence
  // shows that no octets were dumped.
  EXPECT_EQ(text.find("60 "), std::string::npos) << "no octets unasked\n" << text;
  EXPECT_EQ(text.find("authentication-name"), std::string::npos) << "no decoded text\n" << text;
}

TEST(PbxNodeProgramTest, PrintsTheOctetsAndTextOnRequestWithoutPasswords) {
  const std::string text = OutputOfALogin({"--hex"});
  CstaLogin login = DefaultPbxNodeSettings().logins.front();
  EXPECT_NE(text.find("link 1 <- aarq\n60 "), std::string::npos) << text;
  EXPECT_NE(text.find("authentication-password = ********"), std::string::npos) << text;
  EXPECT_EQ(text.find(login.password), std::string::npos) << "no password in the text";
  // ToHex writes octets apart by spaces, as the program's dump does; in another layout the search
  // could never find the password and the check would prove nothing.
  std::string passwordHex =
      korvane::testing::ToHex(Octets(login.password.begin(), login.password.end()));
  EXPECT_EQ(text.find(passwordHex), std::string::npos) << "none in the hex either";
  EXPECT_NE(text.find("link 1 -> aare\n61 "), std::string::npos) << text;
}

// Sends an AARQ with the login and returns the AARE's octets as hex.
std::string AareForLogin(asio::ip::tcp::socket& socket, const CstaLogin& login) {
  asio::write(socket, asio::buffer(Framed(EncodeUnit(MakeAarq(login.user, login.password)))));
  std::uint8_t header[3];
  asio::read(socket, asio::buffer(header));
  Octets aare(header[2] + (header[1] & 0x7Fu) * 256u);
  asio::read(socket, asio::buffer(aare));
  return korvane::testing::ToHex(aare);
}

// ProviderLogin is read at every login: off, the provider's form is refused and the node says
// whom and why; switched on while the program runs, the next AARQ on the link is accepted.
TEST(PbxNodeProgramTest, SaysWhomItRefusedAndWhyAndReadsProviderLoginAtEveryLogin) {
  std::filesystem::path output = OutputFile();
  ChildProcess sim({KORVANE_PBX_NODE_SIM, "--port", "0"}, output);
  const std::uint16_t port = ListeningPort(output);
  ASSERT_NE(port, 0) << ReadWholeFile(output);
  asio::io_context io;
  asio::ip::tcp::socket socket(io);
  socket.connect({asio::ip::address_v4::loopback(), port});
  // The provider's form of the default login: the same password, with the suffix added to the
  // user.
  const CstaLogin login = ProviderDirectLogin(DefaultPbxNodeSettings().logins.front());
  EXPECT_EQ(AareForLogin(socket, login).find("A2 03 02 01 00"), std::string::npos);
  // The reply on the socket and the printed line arrive separately, so having the AARE does not
  // mean that the line is in the file yet.
  ASSERT_TRUE(WaitForText(output, "refused")) << ReadWholeFile(output);
  // The message is expected to show the plain user name and to describe the provider's form in
  // words, without the suffix and its NUL characters.
  const std::string user(DefaultPbxNodeSettings().logins.front().user);
  EXPECT_NE(ReadWholeFile(output).find("pbx_node_sim: link 1: login of user \"" + user +
                                       "\" (the provider's direct-link form) refused: provider "
                                       "logins are off (ProviderLogin is 0 or not set)\n"),
            std::string::npos)
      << ReadWholeFile(output);

  platform::RegKey key;
  // Set only after the refusal, with the program still running, so the acceptance below can come
  // only from a fresh read of the setting. That it comes on the same socket shows the link
  // outlived the refusal.
  ASSERT_EQ(platform::RegKey::Create(platform::HKEY_LOCAL_MACHINE, kSettingsKey, &key),
            platform::ERROR_SUCCESS);
  ASSERT_EQ(key.SetDword("ProviderLogin", 1), platform::ERROR_SUCCESS);
  EXPECT_NE(AareForLogin(socket, login).find("A2 03 02 01 00"), std::string::npos);
  EXPECT_TRUE(sim.Signal(SIGTERM));
  EXPECT_EQ(sim.Wait(), 0);
}

// A broken node: its units after the association's systemStatus decode as nothing.
TEST(PbxNodeProgramTest, SendsUndecodableUnitsAfterTheAssociationOnRequest) {
  std::filesystem::path output = OutputFile();
  ChildProcess sim(
      {KORVANE_PBX_NODE_SIM, "--port", "0", "--undecodable", "3", "--undecodable-octets", "300"},
      output);
  const std::uint16_t port = ListeningPort(output);
  ASSERT_NE(port, 0) << ReadWholeFile(output);
  asio::io_context io;
  asio::ip::tcp::socket socket(io);
  socket.connect({asio::ip::address_v4::loopback(), port});
  CstaLogin login = DefaultPbxNodeSettings().logins.front();
  asio::write(socket, asio::buffer(Framed(EncodeUnit(MakeAarq(login.user, login.password)))));
  std::vector<Octets> units;
  // Five units are expected: the AARE, the systemStatus invoke and the three asked for with
  // --undecodable.
  for (int i = 0; i < 5; ++i) {
    std::uint8_t header[3];
    asio::read(socket, asio::buffer(header));
    // A unit of 300 octets needs both length octets: 01 and 2C give 1 * 256 + 44 = 300.
    Octets unit(header[2] + (header[1] & 0x7Fu) * 256u);
    asio::read(socket, asio::buffer(unit));
    units.push_back(std::move(unit));
  }
  ASSERT_NE(DecodeUnit(units[0]), nullptr) << "the aare";
  ASSERT_NE(DecodeUnit(units[1]), nullptr) << "the systemStatus";
  // The framing stays valid for these units; it is their content that does not decode. That is why
  // they can be read whole and measured.
  for (std::size_t i = 2; i < units.size(); ++i) {
    EXPECT_EQ(units[i].size(), 300u);
    EXPECT_EQ(DecodeUnit(units[i]), nullptr) << i;
  }
  EXPECT_TRUE(sim.Signal(SIGTERM));
  EXPECT_EQ(sim.Wait(), 0);
}

// A bad option ends the program with status 2. Comparing the whole output also shows that it never
// got as far as its listening line.
TEST(PbxNodeProgramTest, RefusesAnUnknownOption) {
  EXPECT_EQ(korvane::testing::RunChild({KORVANE_PBX_NODE_SIM, "--login", "AMHOST"}, OutputFile()),
            2);
  EXPECT_EQ(ReadWholeFile(OutputFile()),
            "pbx_node_sim: unknown or incomplete option --login (see --help)\n")
      << "one line that says why";
}

}  // namespace
}  // namespace korvane::pbx_node_sim
