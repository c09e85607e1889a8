// The column lists of the provider's joined views, as X-macro rows X(kind, member, column):
// the member's kind (field.h), its name, and the column as the statement names it. Each view
// declares, binds and counts its members from its one list, so a column is named once.
//
// Members are named after their columns; where both tables of a view have a column of that
// name, the member carries the table name too ("Box_cntBox" for "[Box].[cntBox]").
#pragma once

#include "korvane/configdb/field.h"
#include "korvane/configdb/field_exchange.h"
#include "korvane/configdb/table_members.h"

// One public member per column; texts empty, numbers and flags 0, dates the current time.
#define KORVANE_PROVIDER_VIEWS_MEMBER(kind, member, column) \
  ::korvane::configdb::kind##Field member{::korvane::configdb::Initial##kind()};
// Binds the member to its column.
#define KORVANE_PROVIDER_VIEWS_EXCHANGE(kind, member, column) \
  ::korvane::configdb::RFX_##kind(pFX, column, member);
// Counts the columns: (0 KORVANE_..._COLUMNS(KORVANE_PROVIDER_VIEWS_COUNT)).
#define KORVANE_PROVIDER_VIEWS_COUNT(kind, member, column) +1

// The two dates of a table's row: "[<Table>].[dtLastLocalModified]", "[<Table>].[dtLastModified]".
#define KORVANE_PROVIDER_VIEWS_DATE_COLUMNS(X, Table)                        \
  X(Date, Table##_dtLastLocalModified, "[" #Table "].[dtLastLocalModified]") \
  X(Date, Table##_dtLastModified, "[" #Table "].[dtLastModified]")

// A table's soft-delete mark, its dates and its sync counter, in this order.
#define KORVANE_PROVIDER_VIEWS_ROW_STATE_COLUMNS(X, Table)   \
  X(Bool, Table##_bFlagDelete, "[" #Table "].[bFlagDelete]") \
  KORVANE_PROVIDER_VIEWS_DATE_COLUMNS(X, Table)              \
  X(Long, Table##_iSyncCounter, "[" #Table "].[iSyncCounter]")

// The columns of this provider's assignment row that the ACD group, group and trunk views
// bind in one run: its key, the provider's and the object's keys, the station flag, its dates.
#define KORVANE_PROVIDER_VIEWS_ASSIGNMENT_COLUMNS(X)                        \
  X(Long, cntTSPLink, "[cntTSPLink]") /* key of the assignment row */       \
  X(Long, cntTsp, "[cntTsp]")         /* key of the provider's [TSP] row */ \
  X(Long, cntLink, "[cntLink]")       /* key of the assigned object row */  \
  X(Long, iFlag, "[iFlag]")           /* the provider's station flag */     \
  KORVANE_PROVIDER_VIEWS_DATE_COLUMNS(X, TSPLink)

// The node block: the 18 [Box] columns that every view of an object with its node binds, in
// this order. Only the address column's name differs: "[Box].[sIP]" beside [Extension], whose
// table has an sIP of its own, else "[sIP]".
#define KORVANE_PROVIDER_VIEWS_NODE_COLUMNS(X, sIPMember, sIPColumn) \
  X(Long, Box_cntBox, "[Box].[cntBox]") /* key of the node row */    \
  X(Long, iVNode, "[iVNode]")           /* PBX node number */        \
  X(Text, sBoxName, "[sBoxName]")                                    \
  X(Text, sIPMember, sIPColumn) /* node address, dotted */           \
  X(Text, sCurrencyType, "[sCurrencyType]")                          \
  X(Long, iMaxACDGrps, "[iMaxACDGrps]")                              \
  X(Long, iMaxACDGrpMember, "[iMaxACDGrpMember]")                    \
  X(Text, sLocalAreaCode, "[sLocalAreaCode]")                        \
  X(Text, sCountryCode, "[sCountryCode]")                            \
  X(Text, sPBXNumber, "[sPBXNumber]")                                \
  X(Long, iSystemLanguage, "[iSystemLanguage]")                      \
  X(Long, iIPPort, "[iIPPort]") /* node's TCP port */                \
  X(Text, sCanonicalNumber, "[sCanonicalNumber]")                    \
  X(Bool, bLCRFlag, "[bLCRFlag]")                                    \
  KORVANE_PROVIDER_VIEWS_ROW_STATE_COLUMNS(X, Box)

// Two runs of [Extension] columns that the view of extensions with their node and the view of
// group members bind alike (the view with the assignments binds them in another order).
#define KORVANE_PROVIDER_VIEWS_EXTENSION_OPTION_COLUMNS(X) \
  X(Long, iOpt, "[iOpt]")                                  \
  X(Long, iOptL, "[iOptL]")                                \
  X(Long, iExtensionNr, "[iExtensionNr]")                  \
  X(Byte, byPrintOut, "[byPrintOut]")                      \
  X(Byte, bySurppressDest, "[bySurppressDest]")            \
  X(Byte, byPrivateDigits, "[byPrivateDigits]")            \
  X(Byte, byBusinessDigits, "[byBusinessDigits]")          \
  X(Byte, byStoreSurppressDest, "[byStoreSurppressDest]")
#define KORVANE_PROVIDER_VIEWS_EXTENSION_DEVICE_COLUMNS(X)           \
  X(Long, iVBZGrp, "[iVBZGrp]")                                      \
  X(Long, iDeviceType, "[iDeviceType]") /* 50: not a group member */ \
  X(Long, iStatus, "[iStatus]")                                      \
  X(Long, iAUNGrp, "[iAUNGrp]")                                      \
  X(Long, iDeviceLanguage, "[iDeviceLanguage]")                      \
  X(Long, iPortType, "[iPortType]")
