// The login check: the configured logins, octet for octet, and the address lists.
#include <gtest/gtest.h>

#include "korvane/dispatcher/message_table.h"
#include "korvane/platform/registry.h"
#include "proxy_fixture.h"

namespace korvane::dispatcher {
namespace {

using testing::Ipv4;

// Checks which combinations of system type, address, user and password CheckLogin accepts, and
// which warning a refusal leaves. The expected user and password come from the fixture's own
// configuration, while every check runs on a new dispatcher started over the same database and
// registry. Settings therefore have to be stored before CheckUnder is called.
enum class Login { kTsp, kCsp, kSingleLine };

struct LoginCase {
  std::int32_t system;
  const char* address;
  Login login;
  const char* passwordSuffix;  // appended to the configured password, NUL included
  // The length is separate because a suffix made of one NUL would count as empty if it were read
  // as a C string.
  std::size_t suffixLength;
  // An accepted provider login, TSP or CSP, gives -1, an accepted single-line login gives 1, and a
  // refusal gives 0.
  std::int32_t result;
  const char* warning;  // empty: none
};

class LoginCheckTest : public ProxyTest {
 protected:
  void SetUp() override {
    database.AddTspAddress(Ipv4(10, 0, 0, 8));
    database.AddCspAddress(Ipv4(10, 0, 0, 7));
    database.AddFirewallEntry(Ipv4(10, 0, 0, 5), "201");
  }

  // The check of a dispatcher started under the system type.
  std::int32_t CheckUnder(std::int32_t system, std::string_view address, std::string_view user,
                          std::string_view password) {
    database.SetSetting("iSystem", std::int64_t{system});
    // A configuration of its own makes each check read the current settings. It is declared before
    // the dispatcher, whose lambda refers to it, so it also outlives it.
    configdb::CQVRConfig started;
    CQVRProxy dispatcher(nodes.Factory(), [&] { return testing::LoadOnFirstUse(started); });
    dispatcher.Start();
    return dispatcher.CheckLogin(address, user, password);
  }
  const configdb::CApplicationLogin& LoginOf(Login login) {
    testing::LoadOnFirstUse(config);
    switch (login) {
      case Login::kTsp:
        return config.loginTSP;
      case Login::kCsp:
        return config.loginCSP;
      case Login::kSingleLine:
        break;
    }
    return config.loginTSP1Line;
  }
};

TEST_F(LoginCheckTest, LoginsAreCheckedAgainstTheConfigurationAndTheAddressLists) {
  const LoginCase cases[] = {
      // The provider login needs a listed address only under system type 5.
      {2, "10.0.0.9", Login::kTsp, "", 0, -1, ""},
      {5, "10.0.0.9", Login::kTsp, "", 0, 0, "Login from wrong IP 10.0.0.9 detected"},
      {5, "10.0.0.8", Login::kTsp, "", 0, -1, ""},
      {5, "10.0.0.7", Login::kCsp, "", 0, -1, ""},
      {5, "10.0.0.8", Login::kCsp, "", 0, 0, "Login from wrong IP 10.0.0.8 detected"},
      {2, "10.0.0.8", Login::kCsp, "", 0, -1, ""},
      // The single-line login needs a single-line address under every system type.
      {2, "10.0.0.5", Login::kSingleLine, "", 0, 1, ""},
      {5, "10.0.0.5", Login::kSingleLine, "", 0, 1, ""},
      {2, "10.0.0.9", Login::kSingleLine, "", 0, 0, "Login from wrong IP 10.0.0.9 detected"},
      // The same text with another length is another password.
      {2, "10.0.0.8", Login::kTsp, "\0", 1, 0,
       "Login with wrong Login/Passwort from IP 10.0.0.8 detected"},
      {2, "10.0.0.8", Login::kTsp, "x", 1, 0,
       "Login with wrong Login/Passwort from IP 10.0.0.8 detected"},
  };
  for (const LoginCase& c : cases) {
    const configdb::CApplicationLogin login = LoginOf(c.login);
    // An empty suffix leaves the right password; the suffix of one NUL gives the same visible
    // text, one octet longer, which has to be refused.
    const std::string password = login.sPassword + std::string(c.passwordSuffix, c.suffixLength);
    SCOPED_TRACE(login.sUser + " from " + c.address + " under " + std::to_string(c.system));
    // The captured events add up over all cases, so each case compares with the count before its
    // own check.
    const std::size_t before = Texts(kEventLoginRefused).size();
    EXPECT_EQ(CheckUnder(c.system, c.address, login.sUser, password), c.result);
    const std::vector<std::string> warnings = Texts(kEventLoginRefused);
    // A refusal adds exactly one warning and an accepted login adds none.
    ASSERT_EQ(warnings.size(), before + (*c.warning != '\0' ? 1 : 0));
    if (*c.warning != '\0') {
      EXPECT_EQ(warnings.back(), c.warning);
      EXPECT_EQ(LineOf(c.warning), std::string("QVRService[category 4 \"NeedAttention\"] warning "
                                               "id 0x80000BBC: Login refused: ") +
                                       c.warning);
    }
  }
}

TEST_F(LoginCheckTest, StoredLoginsReplaceTheDefaults) {
  // The login is copied before the registry changes, so the old password is still at hand for the
  // last check.
  const configdb::CApplicationLogin defaults = LoginOf(Login::kTsp);
  platform::RegKey key;
  ASSERT_EQ(platform::RegKey::Create(platform::HKEY_LOCAL_MACHINE, "Software\\Korvane\\QVR", &key),
            platform::ERROR_SUCCESS);
  ASSERT_EQ(key.SetString("TSPLoginPassword", "changed secret"), platform::ERROR_SUCCESS);
  EXPECT_EQ(CheckUnder(2, "10.0.0.8", defaults.sUser, "changed secret"), -1);
  // The stored password has to replace the default; accepting both would be an error.
  EXPECT_EQ(CheckUnder(2, "10.0.0.8", defaults.sUser, defaults.sPassword), 0);
}

}  // namespace
}  // namespace korvane::dispatcher
