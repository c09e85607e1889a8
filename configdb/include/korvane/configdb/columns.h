// The columns of every table of the configuration database, in binding order, as
// X-macro lists: X(kind, column). The record-set classes declare and bind their members
// from these lists and the schema creates its tables from them, so a column is named in
// one place only. Kinds: Key (counter key assigned by the database), Long, Int, Byte,
// Bool, Double, Text, Date (see field.h).
//
// A column added to a table for a later program goes into its list here.
#pragma once

// [Box]
#define KORVANE_CONFIGDB_BOX_COLUMNS(X) \
  X(Key, cntBox)                        \
  X(Long, iVNode)                       \
  X(Text, sBoxName)                     \
  X(Text, sIP)                          \
  X(Text, sCurrencyType)                \
  X(Long, iMaxACDGrps)                  \
  X(Long, iMaxACDGrpMember)             \
  X(Text, sPBXNumber)                   \
  X(Long, iSystemLanguage)              \
  X(Date, dtLastModified)               \
  X(Long, iIPPort)                      \
  X(Bool, bLCRFlag)                     \
  X(Text, sCountryCode)                 \
  X(Text, sLocalAreaCode)               \
  X(Bool, bFlagDelete)                  \
  X(Date, dtLastLocalModified)          \
  X(Text, sCanonicalNumber)             \
  X(Long, iSyncCounter)

// [QVR]
#define KORVANE_CONFIGDB_QVR_COLUMNS(X) \
  X(Double, biQVRIPAddress)             \
  X(Bool, bTraceFile)                   \
  X(Long, byCapiController)             \
  X(Long, cntBox)                       \
  X(Key, cntQVR)                        \
  X(Date, dtLastLocalModified)          \
  X(Date, dtLastModified)               \
  X(Long, iBaudrate)                    \
  X(Long, iQVRListenerPort)             \
  X(Long, iCSTAInvokeTimeout)           \
  X(Long, iCSTAReestablishPeriod)       \
  X(Long, iHeartbeatPeriod)             \
  X(Long, iHeartbeatTimeout)            \
  X(Long, iLineUsage)                   \
  X(Long, iSystem)                      \
  X(Long, iTransmissionInterval)        \
  X(Text, sCallNumber)                  \
  X(Text, sCapiDll)                     \
  X(Text, sCSTAPassword)                \
  X(Text, sCSTAUser)                    \
  X(Text, sTxt)                         \
  X(Text, sVersion)                     \
  X(Long, iConsistencyTestPeriod)       \
  X(Bool, bFlagDelete)                  \
  X(Long, iSyncCounter)

// [TSP]
#define KORVANE_CONFIGDB_TSP_COLUMNS(X)  \
  X(Bool, bACDFunction)                  \
  X(Bool, bACDSignal)                    \
  X(Double, biPABXIPAddress)             \
  X(Double, biTSPIPAddress)              \
  X(Long, byCapiController)              \
  X(Long, byIsMorvaVostrim)              \
  X(Long, byLink)                        \
  X(Long, byRCAUsedByIndex)              \
  X(Long, bySkivlo)                      \
  X(Key, cntTSP)                         \
  X(Date, dtLastLocalModified)           \
  X(Date, dtLastModified)                \
  X(Long, iBaudrate)                     \
  X(Long, iCheckInterval)                \
  X(Long, iCheckTimeout)                 \
  X(Long, iCreateDispatchThreadTimeOut)  \
  X(Long, iCreateTimerThreadTimeOut)     \
  X(Long, iEstablishCSTA)                \
  X(Long, iGarbage)                      \
  X(Long, iLPFCblockTime)                \
  X(Long, iLPinterval)                   \
  X(Long, iLPtimeOut)                    \
  X(Long, iMaxInvokeTimeout)             \
  X(Long, iPABXIPPort)                   \
  X(Long, iReleaseDispatchThreadTimeOut) \
  X(Long, iReleaseTimerThreadTimeOut)    \
  X(Long, iSystem)                       \
  X(Long, iTransmissionInterval)         \
  X(Long, iTSPSyncPort)                  \
  X(Text, sAMHOSTPassword)               \
  X(Text, sCapiDll)                      \
  X(Text, sCSTAUser)                     \
  X(Text, sMOHRCAHigh)                   \
  X(Text, sMOHRCALow)                    \
  X(Text, sPassword)                     \
  X(Text, sTrunkHigh)                    \
  X(Text, sTrunkLow)                     \
  X(Text, sUSBSAddress)                  \
  X(Text, sVersion)                      \
  X(Text, sTxt)                          \
  X(Bool, bFlagDelete)                   \
  X(Long, iSyncCounter)                  \
  X(Bool, bTrace)                        \
  X(Long, iEstablishCSTAMode)            \
  X(Long, iEstablishCSTATimeOut)         \
  X(Long, dMaxInvokePercentage)          \
  X(Long, dMaxEstablishPercentage)       \
  X(Long, dMaxGarbagePercentage)         \
  X(Long, dMaxQueryPercentage)           \
  X(Long, dInitialPhoneQueryTimeoutTickcountMulti)

// [ZIV]
#define KORVANE_CONFIGDB_ZIV_COLUMNS(X)    \
  X(Bool, bGlobalCallIdToClient)           \
  X(Double, biCSPIPAddress)                \
  X(Bool, bTraceFile)                      \
  X(Key, cntCSP)                           \
  X(Date, dtLastLocalModified)             \
  X(Date, dtLastModified)                  \
  X(Long, iConsistencyTestPeriod)          \
  X(Long, iCSPListenerPort)                \
  X(Long, iCSTAInvokeTimeout)              \
  X(Long, iCSTAReestablishPeriod)          \
  X(Long, iHeartbeatPeriod)                \
  X(Long, iHeartbeatTimeout)               \
  X(Long, iSystem)                         \
  X(Long, iTransmissionInterval)           \
  X(Text, sClientPassword)                 \
  X(Text, sClientUser)                     \
  X(Text, sCSTAPassword)                   \
  X(Text, sCSTAUser)                       \
  X(Text, sTxt)                            \
  X(Text, sVersion)                        \
  X(Bool, bFlagDelete)                     \
  X(Long, iSyncCounter)                    \
  X(Bool, bReceiveDeviceIdAsDialingNumber) \
  X(Bool, bSendDeviceIdAsDialingNumber)

// [TSPQVRLink]
#define KORVANE_CONFIGDB_TSPQVRLINK_COLUMNS(X) \
  X(Key, cntTSPQVRLink)                        \
  X(Long, cntTSP)                              \
  X(Long, cntQVR)                              \
  X(Date, dtLastModified)                      \
  X(Date, dtLastLocalModified)                 \
  X(Bool, bFlagDelete)                         \
  X(Long, iSyncCounter)

// [CSPQVRLink]
#define KORVANE_CONFIGDB_CSPQVRLINK_COLUMNS(X) \
  X(Key, cntCSPQVRLink)                        \
  X(Long, cntCSP)                              \
  X(Long, cntQVR)                              \
  X(Date, dtLastLocalModified)                 \
  X(Date, dtLastModified)                      \
  X(Long, iSyncCounter)                        \
  X(Bool, bFlagDelete)

// [TSP1Line]
#define KORVANE_CONFIGDB_TSP1LINE_COLUMNS(X) \
  X(Key, cntTSP1Line)                        \
  X(Text, sTxt)                              \
  X(Double, biIPAddress)                     \
  X(Long, cntQVR)                            \
  X(Long, cntExtension)                      \
  X(Date, dtLastModified)                    \
  X(Date, dtLastLocalModified)               \
  X(Bool, bFlagDelete)                       \
  X(Long, iSyncCounter)                      \
  X(Text, sVersion)

// [MGCGKLink]
#define KORVANE_CONFIGDB_MGCGKLINK_COLUMNS(X) \
  X(Key, cntMGCGKLink)                        \
  X(Long, cntMGC)                             \
  X(Double, biGKIPAddress)                    \
  X(Long, cntExtension)                       \
  X(Date, dtLastLocalModified)                \
  X(Date, dtLastModified)                     \
  X(Long, iSyncCounter)                       \
  X(Bool, bFlagDelete)

// [INI]
#define KORVANE_CONFIGDB_INI_COLUMNS(X) \
  X(Key, cntIni)                        \
  X(Text, sAppId)                       \
  X(Text, sItem)                        \
  X(Text, sTopic)                       \
  X(Text, sTxt)

// [SyncDatabase]
#define KORVANE_CONFIGDB_SYNCDATABASE_COLUMNS(X) \
  X(Key, cntSyncDatabase)                        \
  X(Text, sTopic)                                \
  X(Text, sItem)                                 \
  X(Long, iValue)

// [Extension]
#define KORVANE_CONFIGDB_EXTENSION_COLUMNS(X) \
  X(Bool, bFlagDelete)                        \
  X(Byte, byBusinessDigits)                   \
  X(Byte, byPrintOut)                         \
  X(Byte, byPrivateDigits)                    \
  X(Byte, byStoreSurppressDest)               \
  X(Byte, bySurppressDest)                    \
  X(Long, cntBox)                             \
  X(Key, cntExtension)                        \
  X(Long, cntNode0)                           \
  X(Date, dtLastModified)                     \
  X(Long, iAUNGrp)                            \
  X(Long, iDeviceLanguage)                    \
  X(Long, iDeviceType)                        \
  X(Long, iExtensionNr)                       \
  X(Long, iOpt)                               \
  X(Long, iOptL)                              \
  X(Long, iPortType)                          \
  X(Long, iStatus)                            \
  X(Long, iVBZGrp)                            \
  X(Text, sDuwaNumber)                        \
  X(Text, sExtensionId)                       \
  X(Text, sGroup)                             \
  X(Text, sIP)                                \
  X(Text, sName)                              \
  X(Text, sTxt)                               \
  X(Date, dtLastLocalModified)                \
  X(Long, iSyncCounter)

// [ExtensionGroup]
#define KORVANE_CONFIGDB_EXTENSIONGROUP_COLUMNS(X) \
  X(Bool, bFlagDelete)                             \
  X(Long, cntBox)                                  \
  X(Key, cntExtensionGroup)                        \
  X(Date, dtLastLocalModified)                     \
  X(Date, dtLastModified)                          \
  X(Long, iType)                                   \
  X(Text, sDuwaNumber)                             \
  X(Text, sExtensionId)                            \
  X(Text, sName)                                   \
  X(Long, iSyncCounter)

// [ExtensionGroupMember]
#define KORVANE_CONFIGDB_EXTENSIONGROUPMEMBER_COLUMNS(X) \
  X(Key, cntExtensionGroupMember)                        \
  X(Long, cntExtensionGroup)                             \
  X(Text, sName)                                         \
  X(Long, cntExtension)                                  \
  X(Long, cntBox)                                        \
  X(Text, sType)                                         \
  X(Bool, bFlagDelete)                                   \
  X(Date, dtLastLocalModified)                           \
  X(Date, dtLastModified)                                \
  X(Long, iSyncCounter)

// [ACDGroup]
#define KORVANE_CONFIGDB_ACDGROUP_COLUMNS(X) \
  X(Key, cntACDGroup)                        \
  X(Long, cntBox)                            \
  X(Text, sName)                             \
  X(Bool, bFlagDelete)                       \
  X(Date, dtLastLocalModified)               \
  X(Date, dtLastModified)                    \
  X(Text, sExtensionId)                      \
  X(Long, iSyncCounter)

// [ACDGroupMember]
#define KORVANE_CONFIGDB_ACDGROUPMEMBER_COLUMNS(X) \
  X(Key, cntACDGroupMember)                        \
  X(Long, cntACDGroup)                             \
  X(Long, cntBox)                                  \
  X(Text, sAgentID)                                \
  X(Bool, bFlagDelete)                             \
  X(Date, dtLastLocalModified)                     \
  X(Date, dtLastModified)                          \
  X(Long, iSyncCounter)

// [Trunk]
#define KORVANE_CONFIGDB_TRUNK_COLUMNS(X) \
  X(Key, cntTrunk)                        \
  X(Long, cntBox)                         \
  X(Text, sTrunk)                         \
  X(Long, iDeviceTyp)                     \
  X(Long, iStatus)                        \
  X(Long, iTransport)                     \
  X(Long, iVBZGrp)                        \
  X(Date, dtLastModified)                 \
  X(Int, iTrunk)                          \
  X(Text, sAreaId)                        \
  X(Text, sCountryId)                     \
  X(Bool, bFlagDelete)                    \
  X(Date, dtLastLocalModified)            \
  X(Long, iSyncCounter)

// [Annoucement]
#define KORVANE_CONFIGDB_ANNOUCEMENT_COLUMNS(X) \
  X(Long, iIndex)                               \
  X(Text, sCallNumber)                          \
  X(Key, cntAnnoucement)                        \
  X(Long, cntBox)                               \
  X(Long, iObject)                              \
  X(Long, iType)                                \
  X(Long, cntExtension)                         \
  X(Date, dtLastModified)                       \
  X(Bool, bFlagDelete)                          \
  X(Date, dtLastLocalModified)

// [TSPLink]
#define KORVANE_CONFIGDB_TSPLINK_COLUMNS(X) \
  X(Long, cntLink)                          \
  X(Long, cntTsp)                           \
  X(Key, cntTSPLink)                        \
  X(Date, dtLastLocalModified)              \
  X(Date, dtLastModified)                   \
  X(Long, iFlag)                            \
  X(Long, iType)                            \
  X(Bool, bFlagDelete)                      \
  X(Long, iSyncCounter)

// Every table: X(table name, column list macro).
#define KORVANE_CONFIGDB_TABLES(X)                                       \
  X(Box, KORVANE_CONFIGDB_BOX_COLUMNS)                                   \
  X(QVR, KORVANE_CONFIGDB_QVR_COLUMNS)                                   \
  X(TSP, KORVANE_CONFIGDB_TSP_COLUMNS)                                   \
  X(ZIV, KORVANE_CONFIGDB_ZIV_COLUMNS)                                   \
  X(TSPQVRLink, KORVANE_CONFIGDB_TSPQVRLINK_COLUMNS)                     \
  X(CSPQVRLink, KORVANE_CONFIGDB_CSPQVRLINK_COLUMNS)                     \
  X(TSP1Line, KORVANE_CONFIGDB_TSP1LINE_COLUMNS)                         \
  X(MGCGKLink, KORVANE_CONFIGDB_MGCGKLINK_COLUMNS)                       \
  X(INI, KORVANE_CONFIGDB_INI_COLUMNS)                                   \
  X(SyncDatabase, KORVANE_CONFIGDB_SYNCDATABASE_COLUMNS)                 \
  X(Extension, KORVANE_CONFIGDB_EXTENSION_COLUMNS)                       \
  X(ExtensionGroup, KORVANE_CONFIGDB_EXTENSIONGROUP_COLUMNS)             \
  X(ExtensionGroupMember, KORVANE_CONFIGDB_EXTENSIONGROUPMEMBER_COLUMNS) \
  X(ACDGroup, KORVANE_CONFIGDB_ACDGROUP_COLUMNS)                         \
  X(ACDGroupMember, KORVANE_CONFIGDB_ACDGROUPMEMBER_COLUMNS)             \
  X(Trunk, KORVANE_CONFIGDB_TRUNK_COLUMNS)                               \
  X(Annoucement, KORVANE_CONFIGDB_ANNOUCEMENT_COLUMNS)                   \
  X(TSPLink, KORVANE_CONFIGDB_TSPLINK_COLUMNS)
