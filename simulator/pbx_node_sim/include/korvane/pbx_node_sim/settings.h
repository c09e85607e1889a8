// The settings of a simulated PBX node: where it listens, the CSTA logins it accepts, what
// its association responses carry, and whether it prints the units it exchanges.
//
// The accepted login is a setting whose default is the build's default CSTA login (the
// one the dispatcher presents); the program reads it from the registry, never from its
// command line. Logins are compared octet for octet: the dispatcher sends the user as
// configured ("AMHOST"), the provider's direct link the user followed by NUL, "TAPI", NUL.
//
// Plain values; LoadPbxNodeSettings reads the registry (safe from any thread).
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace korvane::pbx_node_sim {

struct CstaLogin {
  std::string user;      // octets, NULs allowed
  std::string password;  // octets
  friend bool operator==(const CstaLogin&, const CstaLogin&) = default;
};

// How the node plays the calls it places and the devices it reports. Real nodes differ in
// the first: some start a placed call with serviceInitiated, some straight with originated.
struct CallBehaviour {
  bool serviceInitiatedFirst = true;      // makeCall's events start with serviceInitiated
  bool farEndAnswers = true;              // a called device nobody watches answers by itself
  bool farEndClears = true;               // ... and an inside one then hangs up at once
  std::vector<std::string> busyDevices;   // calls to them fail (busy)
  std::vector<std::string> queueDevices;  // calls to them wait in the queue
  // The switching function's names in the capability answer.
  std::string switchingSubDomainName = "PBXSIM";
  std::string manufacturerName = "korvane";
  std::string deviceModelName = "station";
  int buttons = 8;  // buttons and lamps of every station
};

// The provider's direct-link form of a login: the user, NUL, "TAPI", NUL.
CstaLogin ProviderDirectLogin(const CstaLogin& login);

struct PbxNodeSettings {
  std::string address = "127.0.0.1";  // numeric IPv4 or IPv6 address to listen on
  std::uint16_t port = 0;             // 0: one the system chooses
  std::vector<CstaLogin> logins;      // the logins an AARQ may present
  // When set, asked at every AARQ for the logins it may present, in place of `logins` (the
  // program reads its registry there, so a change counts from the next login on). Called
  // on the node's thread.
  std::function<std::vector<CstaLogin>()> readLogins;
  std::string apsStamp = "PBXSIM";  // carried by every accepting AARE
  std::string systemVersion = "korvane pbx node simulator";
  CallBehaviour calls;
  // A broken node: after every accepted association (and its systemStatus) this many
  // units that are no CSTA message, each of that many octets (1 to 32767).
  std::uint32_t undecodableUnits = 0;
  std::size_t undecodableOctets = 16;
  // Each unit in and out as one line (UnitSummary), to `output` (standard output when
  // empty), one call per unit; with `hex` also its masked octets and its PrintMessage text.
  bool verbose = false;
  bool hex = false;
  std::function<void(std::string_view)> output;
};

// Accepting the build's default CSTA login only.
PbxNodeSettings DefaultPbxNodeSettings();

// The registry section of the program's settings, under HKEY_LOCAL_MACHINE.
inline constexpr std::string_view kSettingsKey = "Software\\Korvane\\PbxNodeSim";

// DefaultPbxNodeSettings with the registry's values where they exist: "CSTAUser" and
// "CSTAPassword" (REG_SZ) replace the default login; "ProviderLogin" (REG_DWORD, not 0)
// accepts its provider's direct-link form as well (LoadPbxNodeLogins reads only these);
// "ServiceInitiated", "FarEndAnswers" and "FarEndClears" (REG_DWORD, 0 or not) set the call
// behaviour.
PbxNodeSettings LoadPbxNodeSettings();
std::vector<CstaLogin> LoadPbxNodeLogins();

}  // namespace korvane::pbx_node_sim
