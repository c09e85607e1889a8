// The node's settings: by default the dispatcher's own default CSTA login, replaced from
// the registry.
#include "korvane/pbx_node_sim/settings.h"

#include <gtest/gtest.h>

#include "korvane/dispatcher_config/qvr_config.h"
#include "korvane/platform/registry.h"

namespace korvane::pbx_node_sim {
namespace {

using namespace std::string_literals;

// With nothing in the registry, both functions must give exactly one login, built from a
// default-constructed dispatcher configuration, so the test follows a changed dispatcher default
// by itself.
TEST(PbxNodeSettingsTest, DefaultLoginIsTheOneTheDispatcherPresents) {
  configdb::CQVRConfig dispatcher;
  std::vector<CstaLogin> expected = {{dispatcher.sCSTAUser, dispatcher.sCSTAPassword}};
  EXPECT_EQ(DefaultPbxNodeSettings().logins, expected);
  EXPECT_EQ(LoadPbxNodeSettings().logins, expected) << "no registry values";
  // The s suffix keeps the whole literal, both zero octets included; read as a plain C string it
  // would end after AMHOST. The size checked next counts 6 for AMHOST, 1, 4 for TAPI and 1, giving
  // 12.
  EXPECT_EQ(ProviderDirectLogin({"AMHOST", "x"}).user, "AMHOST\0TAPI\0"s);
  EXPECT_EQ(ProviderDirectLogin({"AMHOST", "x"}).user.size(), 12u);
}

TEST(PbxNodeSettingsTest, RegistryValuesReplaceTheLogin) {
  platform::RegKey key;
  ASSERT_EQ(platform::RegKey::Create(platform::HKEY_LOCAL_MACHINE, kSettingsKey, &key),
            platform::ERROR_SUCCESS);
  ASSERT_EQ(key.SetString("CSTAUser", "NODEUSER"), platform::ERROR_SUCCESS);
  ASSERT_EQ(key.SetString("CSTAPassword", "s3cret"), platform::ERROR_SUCCESS);
  EXPECT_EQ(LoadPbxNodeSettings().logins, (std::vector<CstaLogin>{{"NODEUSER", "s3cret"}}));

  // The user and password written above still stand. ProviderLogin adds the provider form after
  // the plain login, and comparing vectors makes that order part of what is checked.
  ASSERT_EQ(key.SetDword("ProviderLogin", 1), platform::ERROR_SUCCESS);
  EXPECT_EQ(LoadPbxNodeSettings().logins,
            (std::vector<CstaLogin>{{"NODEUSER", "s3cret"}, {"NODEUSER\0TAPI\0"s, "s3cret"}}));
}

TEST(PbxNodeSettingsTest, RegistryValuesSetHowCallsArePlayed) {
  const CallBehaviour defaults = DefaultPbxNodeSettings().calls;
  EXPECT_TRUE(defaults.serviceInitiatedFirst && defaults.farEndAnswers && defaults.farEndClears);
  platform::RegKey key;
  ASSERT_EQ(platform::RegKey::Create(platform::HKEY_LOCAL_MACHINE, kSettingsKey, &key),
            platform::ERROR_SUCCESS);
  // Only two of the three values are written, so farEndClears shows that one missing value keeps
  // its default while its neighbours change.
  ASSERT_EQ(key.SetDword("ServiceInitiated", 0), platform::ERROR_SUCCESS);
  ASSERT_EQ(key.SetDword("FarEndAnswers", 0), platform::ERROR_SUCCESS);
  const CallBehaviour loaded = LoadPbxNodeSettings().calls;
  EXPECT_FALSE(loaded.serviceInitiatedFirst);
  EXPECT_FALSE(loaded.farEndAnswers);
  EXPECT_TRUE(loaded.farEndClears) << "no value: the default";
}

}  // namespace
}  // namespace korvane::pbx_node_sim
