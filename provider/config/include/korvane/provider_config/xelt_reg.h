// CXeltReg: the provider's configuration in memory. It holds the provider's own settings
// (its [TSP] row: link, timing, trace and login), the stations the provider shows as TAPI
// lines and phones, the PBX nodes, the device-specific records, the announcements and the
// maps that give a device's node, and flattens them into the record the provider and its
// configuration UI exchange (XELT_CFG_t). COLMReg (olm_reg.h) keeps the same configuration
// in the provider's registry key instead.
//
// This library holds the members and defaults, the station and node lists, the provider key,
// FillConfigStruct, the device records by index and GetInstance. Load, Save, the connection,
// the lookups by device number and NotifyProvider ask the installed StoreBackEnd,
// SetNotifyClient the installed StoreChangeSink (store_interfaces.h); the database back end
// (provider/config_db) holds the steps they run.
//
// Stations: entry 0 of m_arrStations is the neutral line; the stations proper are entries
// 1 .. m_nNumStations, and m_nNumStations is always the number of entries minus one. A
// provider station number n (from 0) is entry n + 1. Indexes are entry indexes; a bad index
// gives "none" (-1, empty text, flag 0) and changes nothing. Lists own their entries, never
// hold a null one, and an entry taken out of a list moves to its removed-entries list, where
// the next Save finds it to delete its rows.
//
// Thread rules: m_csLock (recursive) is the store's one lock. Every list operation,
// FillConfigStruct and Save hold it for their whole run, so a snapshot never mixes two
// states of the store. The store never takes the provider lock. The members are public (the
// configuration UI edits the settings directly); a caller that shares the store with another
// thread holds m_csLock while it touches them.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "korvane/configdb/database.h"
#include "korvane/platform/recursive_lock.h"
#include "korvane/platform/registry.h"
#include "korvane/provider_config/announcement_record.h"
#include "korvane/provider_config/caps_devspecific.h"
#include "korvane/provider_config/node_id_info.h"
#include "korvane/provider_config/station.h"
#include "korvane/provider_config_record/xelt_cfg.h"
#include "korvane/tapi/tspi.h"

namespace korvane::provider {

class CConfigNotificationClient;
class CConfigNotifyThread;  // the change listener, defined with it

// 1 while the configuration UI runs in this process (its entry points set it): the database
// store's Load then leaves out the announcements, which only the running provider uses.
inline std::int32_t bConfigUIActive = 0;

// A trunk's node and transport selection, as the trunk map holds them.
struct TrunkNodeEntry {
  std::int32_t nVNodeID = -1;
  std::int32_t iTransport = 0;
};

class CXeltReg {
 public:
  CXeltReg();
  CXeltReg(const CXeltReg&) = delete;
  CXeltReg& operator=(const CXeltReg&) = delete;

  // The store the registry selects now (registry_mode.h), never null. The first call
  // constructs both stores, which live until the module unloads. A registry-backed store
  // runs ReadRegistry, a database store Load, on every call until one succeeded; a failed
  // read or load keeps the defaults and is tried again next time. Exceptions of the load
  // reach the caller.
  static CXeltReg* GetInstance();
  // Destroys both stores; the next GetInstance starts afresh.
  static void ResetInstancesForTest();

  // Virtual operations, in slot order.
  // Takes the entry into m_arrStations (a null one is refused); m_nNumStations follows.
  virtual void AddStationEntry(std::unique_ptr<CStation> entry);
  // Takes the entry into m_arrQVRNodes (a null one is refused); m_nNumNodes follows.
  virtual void AddNodeEntry(std::unique_ptr<CNodeIDInfo> entry);
  // Starts (client) or stops (null) the change listener, through the change sink.
  virtual void SetNotifyClient(CConfigNotificationClient* client);
  // HKEY_LOCAL_MACHINE\Software\Korvane\Xelt_3rd, created or opened for writing; none on
  // failure.
  virtual std::optional<platform::RegKey> CreateProviderKey() const;
  // The same key for reading; none when it does not exist.
  virtual std::optional<platform::RegKey> OpenProviderKey() const;
  // A REG_SZ value of the provider key (at most 260 characters, up to its first zero); the
  // value becomes empty when missing or of another type. Returns it.
  virtual std::string ReadRegString(std::string_view name, std::string& value) const;
  // A 4-byte REG_DWORD value; anything else leaves the value. Returns it.
  virtual std::uint32_t ReadRegDword(std::string_view name, std::uint32_t& value) const;
  // The low byte of a 4-byte REG_DWORD value, 0 when there is none. Returns it.
  virtual std::uint8_t ReadRegByte(std::string_view name, std::uint8_t& value) const;
  // Index in m_arrQVRNodes of the first entry with the node number, or -1.
  virtual int FindNode(std::int32_t nodeNumber) const;
  // Fields of m_arrQVRNodes entries; -1 (as its type) for a bad index.
  virtual std::int32_t GetNodeID(int index) const;
  virtual std::uint32_t GetNodeIPAddress(int index) const;
  virtual std::int32_t GetNodeIPPort(int index) const;
  // A negative index, or one at or beyond the end, appends a new entry; index 0 inserts one
  // at the front; an index inside the list updates that entry. The entry is marked changed.
  virtual void SetNode(int index, std::int32_t nodeNumber, std::uint32_t address,
                       std::int32_t port);
  // Moves the entry to m_arrRemovedNodes.
  virtual void RemoveNode(int index);
  virtual int GetStationIndex(const CStation* entry) const;
  virtual int GetNodeIndex(const CNodeIDInfo* entry) const;
  // Through the back end: loads the store from the configuration database; false only when
  // this provider's row was missing and could not be created.
  virtual bool Load();
  // Through the back end: saves the store; bCloseDatabase 1 closes the connection afterwards.
  // Ends with NotifyProvider. The database store raises configdb::CDBException when the
  // database refuses a write (the rows written up to there stay) and answers true otherwise;
  // the registry store answers false when the save failed.
  virtual bool Save(int bCloseDatabase);
  // Index of the first entry with exactly this device number, or -1.
  virtual int FindStation(std::string_view deviceNumber) const;
  // Sets the entry's flag and marks it changed.
  virtual void SetStationFlag(int index, std::uint32_t flag);
  // Index rule of SetNode; a new entry is marked changed, an updated one only when its
  // flag, device number or name differ. Returns the entry (valid while the store lives).
  virtual CStation* SetStation(int index, std::string_view deviceNumber, std::string_view name,
                               std::uint32_t flag);
  // Moves the entry to m_arrRemovedStations.
  virtual void RemoveStation(int index);
  // Removes every entry, last first, except entry 0 when it is the neutral line.
  virtual void RemoveAllStations();
  virtual std::string GetStationName(int index) const;
  virtual std::string GetStationID(int index) const;
  virtual std::uint32_t GetStationFlag(int index) const;
  // Provider station number n (from 0): the flag of entry n + 1; 0 for a negative number.
  virtual std::uint32_t GetStationFlagByNumber(int number) const;
  virtual void SetStationFlagByNumber(int number, std::uint32_t flag);
  // Writes the whole record: zeros first, then the settings, the stations without the
  // neutral line (at most 5000) and the nodes of system type 3 or 5 (at most 64; the others
  // marked empty), every text cut to its field; what has no room is left out with a trace.
  // The registry-backed store gives its single station and one node with the settings'
  // address and port.
  virtual void FillConfigStruct(XELT_CFG_t* cfg) const;
  virtual ~CXeltReg();

  // Copies the station's device-specific record (entry of m_arrDevSpecific); false for a
  // bad index.
  bool GetDevSpecificStruct(int nStn, _CAPS_DEVSPECIFIC* record);
  // Copies the announcement at the index; false for a bad index.
  bool GetAnnoucement(int index, ANNOUNCEMENT_RECORD* record) const;
  std::uint32_t GetNumAnnoucements() const;
  // "%d.%d.%d.%d", most significant byte first.
  static std::string IPNumberToString(std::uint32_t address);
  // True for the registry-backed store (COLMReg).
  bool IsRegistryBacked() const { return registryBacked_; }
  // The device number of the member that stands for a virtual group, or empty.
  std::string GetVirtualGroupMember(std::string_view groupNumber) const;

  // Answered by the installed back end (store_interfaces.h).
  void OpenDatabase();
  void CloseDatabase();
  // Fills the record of the device number from the database.
  bool GetDevSpecificStruct(std::string_view szExtensionId, _CAPS_DEVSPECIFIC* record);
  // Node numbers from the maps, -1 when the number is not there (FindTrunkNode: also when
  // bTransportSelected is set and the trunk's transport differs from nTransportSelect).
  int FindExtensionNode(std::string_view deviceNumber);
  int FindGroupNode(std::string_view groupNumber);
  int FindACDGroupNode(std::string_view acdGroupNumber);
  int FindTrunkNode(std::string_view trunkNumber, std::int32_t nTransportSelect,
                    bool bTransportSelected);
  // Appends the members' device numbers; returns how many were appended.
  int FindAllGroupMembers(std::string_view groupNumber, std::vector<std::string>* members);
  // Hands a fresh snapshot to the running provider through m_pfnUIDLLCallback, when set.
  void NotifyProvider();

  // Settings, with the registry value / [TSP] column behind them.
  std::int32_t m_iSystem = 3;                  // "System" / iSystem
  std::int32_t m_iSystemUI = 5;                // "SystemUI"
  std::int32_t m_byIsMorvaVostrim = 2;         // "MorvaVostrim" / byIsMorvaVostrim
  std::int32_t m_iPort = 9;                    // "Port" / byLink: 0 ISDN S0, 1..8 COMn, 9 TCP/IP
  std::string m_strUSBSaddr = "891";           // "USBSaddr" / sUSBSAddress
  std::int32_t m_iCAPIcontroller = 1;          // "CAPIcontroller" / byCapiController
  std::string m_strCAPIDLL = "CAPI2032.DLL";   // "CAPI2032.DLL" / sCapiDll
  std::int32_t m_iBaudRate = 9600;             // "BaudRate" / iBaudrate
  std::uint32_t m_dwIPaddress00 = 0x7F000001;  // "IPaddress00" / biPABXIPAddress
  std::int32_t m_iIPport00 = 7001;             // "IPport00" / iPABXIPPort
  std::int32_t m_iGarbage = 60;                // "Garbage" / iGarbage, seconds
  std::string m_strPassWord;           // "PassWord" / sPassword: phase II login, none by default
  std::int32_t m_iPassWordLength = 0;  // "PassWordLength"
  std::string m_strAMHOSTpassword;     // "AMHOSTpassword" / sAMHOSTPassword
  std::string m_strCSTAUser;           // "CSTAUser" / sCSTAUser
  std::int32_t m_iCheckInterval = 10;  // "CheckInterval" / iCheckInterval, seconds
  std::int32_t m_iCheckTimeOut = 15;   // "CheckTimeOut" / iCheckTimeout, seconds
  std::int32_t m_iEstablishCSTA = 20;  // "EstablishCSTA" / iEstablishCSTA, seconds
  std::int32_t m_iMaxInvokeTimeOut = 120;    // "MaxInvokeTimeOut" / iMaxInvokeTimeout, seconds
  std::string m_strMOH_RCA_High;             // "MOH_RCA_High" / sMOHRCAHigh
  std::string m_strMOH_RCA_Low;              // "MOH_RCA_Low" / sMOHRCALow
  std::string m_strTrunkHigh;                // "TrunkHigh" / sTrunkHigh
  std::string m_strTrunkLow;                 // "TrunkLow" / sTrunkLow
  std::int32_t m_iTransmissionInterval;      // "TransmissionInterval" / iTransmissionInterval, ms
  std::int32_t m_iSkivlo = 0;                // "Skivlo" / bySkivlo
  std::int32_t m_iRCAByIndex = 1;            // "RCAByIndex" / byRCAUsedByIndex
  std::int32_t m_iTSPSyncPort = 8503;        // iTSPSyncPort
  std::int32_t m_bACDSignal = 0;             // bACDSignal
  std::int32_t m_bACDFunction = 0;           // bACDFunction
  std::int32_t m_iMaxInvokePercentage = 90;  // dMaxInvokePercentage
  std::int32_t m_iMaxEstablishPercentage = 50;  // dMaxEstablishPercentage
  std::int32_t m_iMaxGarbagePercentage = 50;    // dMaxGarbagePercentage
  std::int32_t m_iMaxQueryPercentage = 50;      // dMaxQueryPercentage
  std::int32_t m_iInitialPhoneQueryTimeoutTickcountMulti = 3;
  std::int32_t m_iTrace = 1;  // "Trace" / bTrace
  std::int32_t m_cntTSP = 0;  // key of this provider's [TSP] row
  // The registry-backed store's single station.
  std::string m_strStationID;
  std::string m_strStationName;
  std::uint32_t m_dwStationFlag = 0;
  // Milliseconds; the names are the registry values and the columns alike.
  std::int32_t m_iCreateDispatchThreadTimeOut = 20000;
  std::int32_t m_iReleaseDispatchThreadTimeOut = 3000;
  std::int32_t m_iCreateTimerThreadTimeOut = 20000;
  std::int32_t m_iReleaseTimerThreadTimeOut = 3000;
  std::int32_t m_iEstablishCSTATimeOut = 24;  // "EstablishCSTATimeOut", seconds
  std::int32_t m_iEstablishCSTAMode = 2;      // "EstablishCSTAMode"
  std::string m_strAsnel2Version;             // "Asnel2.LIB", read only
  std::string m_strAsnel3Version;             // "Asnel3.LIB", read only
  std::int32_t m_nNumStations = -1;           // "NumStations" in the registry-backed store
  std::int32_t m_nNumNodes = 0;               // entries of m_arrQVRNodes
  std::uint32_t m_dwTSPIPAddress = 0;         // this PC's address, key of the [TSP] row
  std::string m_strTxt;                       // sTxt

  std::vector<std::unique_ptr<CStation>> m_arrStations;
  std::vector<std::unique_ptr<CNodeIDInfo>> m_arrQVRNodes;  // system type 5: dispatchers
  std::vector<std::unique_ptr<CNodeIDInfo>> m_arrBoxNodes;  // system type 3: every [Box] row

  std::unique_ptr<configdb::CDatabase> m_pDatabase;  // open while loading and saving
  std::int32_t m_bLoaded = 0;
  std::int32_t m_bLoadFailed = 0;
  std::int32_t m_bIPFallback = 0;
  // The configuration UI's preset address (SetPresetIPAddress); the provider never sets one.
  std::int32_t m_bPresetIP = 0;
  std::string m_strPresetIP;

  // Set by the configuration UI before a save; null in the provider.
  tapi::TUISPIDLLCALLBACK m_pfnUIDLLCallback = nullptr;
  tapi::DWORD_PTR m_dwObjectID = 0;

  // Device number (first 12 characters) to node number; trunk number to node and transport;
  // group number to the device number of the member standing for the virtual group.
  std::map<std::string, std::int32_t, std::less<>> m_mapExtensionNode;
  std::map<std::string, std::int32_t, std::less<>> m_mapGroupNode;
  std::map<std::string, std::int32_t, std::less<>> m_mapACDGroupNode;
  std::map<std::string, TrunkNodeEntry, std::less<>> m_mapTrunk;
  std::map<std::string, std::string, std::less<>> m_mapVirtualGroupMembers;

  std::vector<_CAPS_DEVSPECIFIC> m_arrDevSpecific;  // one per station proper
  std::vector<ANNOUNCEMENT_RECORD> m_arrAnnouncements;

  CConfigNotifyThread* m_pNotifyThread = nullptr;  // the change listener

  std::vector<std::unique_ptr<CStation>> m_arrRemovedStations;
  std::vector<std::unique_ptr<CNodeIDInfo>> m_arrRemovedNodes;

  mutable platform::RecursiveLock m_csLock;

 protected:
  struct RegistryBacked {};
  explicit CXeltReg(RegistryBacked);

 private:
  explicit CXeltReg(bool registryBacked);

  const bool registryBacked_;
};

}  // namespace korvane::provider
