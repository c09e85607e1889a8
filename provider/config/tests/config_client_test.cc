// The provider's configuration client over the process-wide stores.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "korvane/provider/core_state.h"
#include "korvane/provider/provider_values.h"
#include "korvane/provider_config/config_client_state.h"
#include "korvane/provider_config/config_notification_client.h"
#include "korvane/provider_config/olm_reg.h"
#include "korvane/provider_config_testing/store_seams.h"
#include "store_fixture.h"

namespace korvane::provider {
namespace {

using testing::StoreSeams;

// GoogleTest builds a new fixture for each test, so client_ starts without an instance and a test
// has to call GetInstance before its calls reach a store.
class ConfigClientTest : public StoreTest {
 protected:
  // The database store (the recorder loads it), as the client will find it.
  CXeltReg& DatabaseStore() { return *CXeltReg::GetInstance(); }

  std::unique_ptr<CNodeIDInfo> Node(std::int32_t number) {
    auto node = std::make_unique<CNodeIDInfo>();
    node->nVNodeID = number;
    return node;
  }

  CConfigNotificationClient_TSP client_;
};

// Out-of-range values go into the store and stay there. The limits are seen on the provider's copy
// in Core(), which InitConfigStructure fills.
TEST_F(ConfigClientTest, TheSnapshotComesInWithTheProviderLimits) {
  CXeltReg& store = DatabaseStore();
  store.m_iSystem = 5;
  store.m_iPort = 4;
  store.AddNodeEntry(Node(1));
  store.AddNodeEntry(Node(2));
  store.m_iEstablishCSTAMode = 1;
  store.m_iEstablishCSTATimeOut = 24;
  store.m_iEstablishCSTA = 20;
  store.m_iCreateTimerThreadTimeOut = 0;
  store.m_iReleaseTimerThreadTimeOut = 400000;
  store.m_iMaxInvokeTimeOut = 0;

  ASSERT_TRUE(client_.GetInstance());
  ASSERT_TRUE(client_.InitConfigStructure());
  // Two nodes at a time-out of 24 need 2 * 24 = 48, which is more than the configured 20, so the
  // period is raised.
  EXPECT_EQ(Core().XeltCfg.dwEstablishCSTA, 48u);
  // The time-outs are held between 500 and 300000: 0 comes up to 500 and 400000 comes down to
  // 300000.
  EXPECT_EQ(Core().XeltCfg.dwCreateTimerThreadTimeOut, 500u);
  EXPECT_EQ(Core().XeltCfg.dwReleaseTimerThreadTimeOut, 300000u);
  EXPECT_EQ(Core().XeltCfg.dwCreateDispatchThreadTimeOut, 20000u) << "inside the limits";
  EXPECT_EQ(Core().XeltCfg.dwMaxInvokeTimeOut, 5u);
  EXPECT_EQ(Core().XeltCfg.dwNumNodes, 2u);
  EXPECT_EQ(ConfigClient().dwTransportType, 1u);
  EXPECT_TRUE(Core().bPhase3Csta);
  EXPECT_NE(TraceText().find(" dwAsn1QueueMaxInvokePercentage = 90 \n"), std::string::npos)
      << TraceText();
}

// Attaching succeeds for type 1 as well, but registers nothing, so the return value alone does not
// tell whether a listener is running.
TEST_F(ConfigClientTest, TheListenerRunsForTheMultiNodeTypesOfTheDatabaseStore) {
  DatabaseStore().m_iSystem = 1;
  ASSERT_TRUE(client_.GetInstance());
  ASSERT_TRUE(client_.InitConfigStructure());
  EXPECT_FALSE(Core().bPhase3Csta);
  EXPECT_TRUE(client_.AttachNotifyClient());
  EXPECT_TRUE(StoreSeams().notifyClients.empty());

  DatabaseStore().m_iSystem = 3;
  // The type was changed only in the store. A new snapshot brings the provider's copy to 3 as well
  // before the listener is attached.
  ASSERT_TRUE(client_.InitConfigStructure());
  EXPECT_TRUE(client_.AttachNotifyClient());
  EXPECT_TRUE(client_.RemoveInstance());
  // Attaching passes the client itself and removing the instance passes null, so the list shows
  // both steps and their order.
  EXPECT_EQ(StoreSeams().notifyClients,
            (std::vector<CConfigNotificationClient*>{&client_, nullptr}));
  EXPECT_EQ(StoreSeams().databaseCloses, 1);
  EXPECT_FALSE(client_.m_bInstance);
}

TEST_F(ConfigClientTest, TheRegistryStoreHasOneStationAndNoListener) {
  SelectRegistryStore();
  // Type 3 starts a listener with the database store, so the empty list at the end is due to the
  // registry store and not to the type.
  SetProviderDword("System", 3);
  SetProviderText("StationID00001", "4711");
  ASSERT_TRUE(client_.GetInstance());
  ASSERT_TRUE(client_.InitConfigStructure());
  EXPECT_EQ(Core().XeltCfg.dwNumStations, 1u);
  EXPECT_EQ(std::string(Core().XeltCfg.szStationID[0]), "4711");
  EXPECT_TRUE(client_.AttachNotifyClient());
  EXPECT_TRUE(client_.RemoveInstance());
  EXPECT_TRUE(StoreSeams().notifyClients.empty());
}

TEST_F(ConfigClientTest, InRegistryModeTheAcdFlagSurvivesItsSave) {
  SelectRegistryStore();
  SetProviderText("StationID00001", "4711");
  ASSERT_TRUE(client_.GetInstance());
  ASSERT_TRUE(client_.SetACDautoFlag(0, true));
  std::uint32_t flag = 0;
  // The client counts stations from 0 and the value names count from 1, so station 0 is kept in
  // StationFlag00001.
  ASSERT_EQ(ProviderKeyForTest().QueryDword("StationFlag00001", &flag), platform::ERROR_SUCCESS);
  EXPECT_EQ(flag, FLAG_ACD_AUTO);
  EXPECT_EQ(StoreSeams().notifications, 1) << "saved through WriteRegistry";
  EXPECT_NE(TraceText().find("SetACDautoFlag(0, 1): 4, flag 00000000H -> 00000004H"),
            std::string::npos)
      << TraceText();

  // Clearing starts from the flag saved above: 4 without the ACD bit is 0.
  ASSERT_TRUE(client_.SetACDautoFlag(0, false));
  ASSERT_EQ(ProviderKeyForTest().QueryDword("StationFlag00001", &flag), platform::ERROR_SUCCESS);
  EXPECT_EQ(flag, 0u);
}

TEST_F(ConfigClientTest, TheAcdFlagOfTheDatabaseStoreIsSavedWithClosing) {
  // The neutral entry takes position 0 of m_arrStations, so the client's station 0 is the entry at
  // position 1.
  DatabaseStore().AddStationEntry(StationEntry("", "", true));
  DatabaseStore().AddStationEntry(StationEntry("101"));
  DatabaseStore().m_arrStations[1]->m_dwFlag = 0x8;
  ASSERT_TRUE(client_.GetInstance());
  ASSERT_TRUE(client_.SetACDautoFlag(0, true));
  // Only the ACD bit is added: 0x8 | 0x4 = 0xC. A plain assignment would lose the 0x8 that was
  // there before.
  EXPECT_EQ(DatabaseStore().m_arrStations[1]->m_dwFlag, 0xCu);
  EXPECT_EQ(StoreSeams().saves, 1);
  EXPECT_EQ(StoreSeams().lastSaveFlag, 1);
}

TEST_F(ConfigClientTest, WhatTheStoreThrowsIsReportedOnce) {
  // A load that returned false is tried again at the next access. With a successful load the store
  // would not be read again, and loadThrows below would have no effect.
  StoreSeams().loadResult = false;
  ASSERT_TRUE(client_.GetInstance());
  // A marker value: if the failing call wrote to the provider's copy, the 4 would be gone.
  Core().XeltCfg.dwSystem = 4;
  StoreSeams().loadThrows = true;
  EXPECT_FALSE(client_.InitConfigStructure());
  EXPECT_EQ(Core().XeltCfg.dwSystem, 4u) << "the provider's copy stays";
  // After an exception the lookups fall back to their "not found" answers: -1 for a node and the
  // number itself for a group member.
  EXPECT_EQ(client_.FindExtension("101"), -1);
  EXPECT_EQ(client_.FindVirtualGroupMember("500"), "500");

  const auto records = events_.Records();
  // Three calls failed after loadThrows was set, and each left one record, in call order.
  ASSERT_EQ(records.size(), 3u);
  EXPECT_EQ(records[0].source, "Xelt_3rd.TSP");
  EXPECT_EQ(records[0].type, platform::EVENTLOG_ERROR_TYPE);
  EXPECT_EQ(records[0].category, 21);
  EXPECT_EQ(records[0].event_id, 1025u);
  EXPECT_EQ(
      records[0].strings,
      (std::vector<std::string>{
          "CConfigNotificationClient_TSP::InitConfigStructure catch(...): other than COM error"}));
  EXPECT_EQ(records[1].strings[0],
            "CConfigNotificationClient_TSP::FindExtension catch(...): other than COM error");
  EXPECT_NE(TraceText().find("\n\nXelt_3rd.TSP: CConfigNotificationClient_TSP::InitConfigStructure "
                             "catch(...): other than COM error\n"),
            std::string::npos);

  // A load that returns false still let GetInstance succeed above. A load that throws makes it
  // fail and leaves m_bInstance false.
  CConfigNotificationClient_TSP fresh;
  EXPECT_FALSE(fresh.GetInstance());
  EXPECT_FALSE(fresh.m_bInstance);
}

// Without an instance the calls with nothing to hand back report success, while those that should
// fill a caller's record return false, so that the caller does not use an unfilled one.
TEST_F(ConfigClientTest, WithoutAnInstanceNothingIsDone) {
  _CAPS_DEVSPECIFIC record{};
  ANNOUNCEMENT_RECORD announcement{};
  std::vector<std::string> members;
  EXPECT_TRUE(client_.InitConfigStructure());
  EXPECT_TRUE(client_.SetACDautoFlag(0, true));
  EXPECT_TRUE(client_.CloseDB());
  EXPECT_FALSE(client_.GetDevSpecificStruct(0, &record)) << "nothing was copied";
  EXPECT_FALSE(client_.GetDevSpecificStruct("101", &record));
  EXPECT_FALSE(client_.GetAnnoucement(0, &announcement));
  EXPECT_EQ(client_.GetNumAnnoucements(), 0u);
  EXPECT_EQ(client_.FindAllGroupMembers("500", &members), 0);
  EXPECT_EQ(client_.FindTrunk("801", 2, true), -1);
  EXPECT_EQ(client_.FindVirtualGroupMember("500"), "500");
  EXPECT_NE(TraceText().find("CConfigNotificationClient_TSP::FindTrunk(\"801\", 2, 1) = -1\n"),
            std::string::npos)
      << TraceText();
  // No load was counted, so none of the calls above went as far as reading the database store.
  EXPECT_EQ(StoreSeams().loads, 0);
  EXPECT_EQ(Core().XeltCfg.dwNumNodes, 0u);
}

TEST_F(ConfigClientTest, TheLookupsReachTheStore) {
  CXeltReg& store = DatabaseStore();
  _CAPS_DEVSPECIFIC record{};
  record.nVNodeID = 3;
  store.m_arrDevSpecific.push_back(record);
  store.m_arrAnnouncements.push_back(ANNOUNCEMENT_RECORD{});
  // This is the answer to each finder call that has no entry of its own in nodeOf, so both group
  // lookups below get 7.
  StoreSeams().node = 7;
  ASSERT_TRUE(client_.GetInstance());

  _CAPS_DEVSPECIFIC copy{};
  EXPECT_TRUE(client_.GetDevSpecificStruct(0, &copy));
  EXPECT_EQ(copy.nVNodeID, 3);
  // The store holds one record, so index 1 is just past the end and must be refused.
  EXPECT_FALSE(client_.GetDevSpecificStruct(1, &copy));
  EXPECT_EQ(client_.GetNumAnnoucements(), 1u);
  EXPECT_EQ(client_.FindGroup("500"), 7);
  EXPECT_EQ(client_.FindACDGroup("600"), 7);
  EXPECT_TRUE(client_.CloseDB());
  EXPECT_EQ(StoreSeams().databaseCloses, 1);
}

TEST_F(ConfigClientTest, AChangeGoesToTheEvaluationWithAFreshSnapshot) {
  ASSERT_TRUE(client_.GetInstance());
  ASSERT_TRUE(client_.InitConfigStructure());
  DatabaseStore().m_iSystem = 5;
  client_.OnConfigChange();
  // The evaluation gets a snapshot taken after the change, with type 5, while Core() still holds
  // the default type 3 from InitConfigStructure.
  EXPECT_EQ(StoreSeams().evaluationModes, (std::vector<tapi::DWORD>{2}));
  EXPECT_EQ(StoreSeams().evaluatedSystems, (std::vector<tapi::DWORD>{5}));
  EXPECT_EQ(Core().XeltCfg.dwSystem, 3u)
      << "the evaluation changes the provider's copy, not the client";
}

}  // namespace
}  // namespace korvane::provider
