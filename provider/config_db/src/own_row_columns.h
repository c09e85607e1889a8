// This provider's [TSP] row and the store's settings: which member each column loads into
// and is saved from. One list serves both directions.
#pragma once

#include "korvane/configdb/node_tables.h"
#include "korvane/provider_config/xelt_reg.h"

// X(member, column): a NULL column leaves its member as it was (the constructor's default
// on the first load).
#define KORVANE_PROVIDER_OWN_ROW_COLUMNS(X)                                             \
  X(m_iSystem, iSystem)                                                                 \
  X(m_iPort, byLink)                                                                    \
  X(m_strUSBSaddr, sUSBSAddress)                                                        \
  X(m_strCAPIDLL, sCapiDll)                                                             \
  X(m_iBaudRate, iBaudrate)                                                             \
  X(m_iCAPIcontroller, byCapiController)                                                \
  X(m_dwIPaddress00, biPABXIPAddress)                                                   \
  X(m_dwTSPIPAddress, biTSPIPAddress)                                                   \
  X(m_iIPport00, iPABXIPPort)                                                           \
  X(m_strAMHOSTpassword, sAMHOSTPassword)                                               \
  X(m_strCSTAUser, sCSTAUser)                                                           \
  X(m_strPassWord, sPassword)                                                           \
  X(m_iCheckInterval, iCheckInterval)                                                   \
  X(m_iCheckTimeOut, iCheckTimeout)                                                     \
  X(m_iGarbage, iGarbage)                                                               \
  X(m_iEstablishCSTA, iEstablishCSTA)                                                   \
  X(m_iMaxInvokeTimeOut, iMaxInvokeTimeout)                                             \
  X(m_iTransmissionInterval, iTransmissionInterval)                                     \
  X(m_iSkivlo, bySkivlo)                                                                \
  X(m_bACDSignal, bACDSignal)                                                           \
  X(m_bACDFunction, bACDFunction)                                                       \
  X(m_iRCAByIndex, byRCAUsedByIndex)                                                    \
  X(m_strTrunkLow, sTrunkLow)                                                           \
  X(m_strTrunkHigh, sTrunkHigh)                                                         \
  X(m_strMOH_RCA_Low, sMOHRCALow)                                                       \
  X(m_strMOH_RCA_High, sMOHRCAHigh)                                                     \
  X(m_strTxt, sTxt)                                                                     \
  X(m_byIsMorvaVostrim, byIsMorvaVostrim)                                               \
  X(m_iTSPSyncPort, iTSPSyncPort)                                                       \
  X(m_iMaxInvokePercentage, dMaxInvokePercentage)                                       \
  X(m_iMaxEstablishPercentage, dMaxEstablishPercentage)                                 \
  X(m_iMaxGarbagePercentage, dMaxGarbagePercentage)                                     \
  X(m_iMaxQueryPercentage, dMaxQueryPercentage)                                         \
  X(m_iInitialPhoneQueryTimeoutTickcountMulti, dInitialPhoneQueryTimeoutTickcountMulti) \
  X(m_iTrace, bTrace)

// X(member, column, value when NULL): the six columns a hand-edited row may leave empty.
#define KORVANE_PROVIDER_OWN_ROW_DEFAULTED_COLUMNS(X)                     \
  X(m_iCreateDispatchThreadTimeOut, iCreateDispatchThreadTimeOut, 20000)  \
  X(m_iReleaseDispatchThreadTimeOut, iReleaseDispatchThreadTimeOut, 3000) \
  X(m_iCreateTimerThreadTimeOut, iCreateTimerThreadTimeOut, 20000)        \
  X(m_iReleaseTimerThreadTimeOut, iReleaseTimerThreadTimeOut, 3000)       \
  X(m_iEstablishCSTATimeOut, iEstablishCSTATimeOut, 24)                   \
  X(m_iEstablishCSTAMode, iEstablishCSTAMode, 2)

namespace korvane::provider::config_db {

// Copies the current row into the store's settings; cntTSP too. With system type 3 the
// link type is TCP/IP whatever the row says.
void CopyOwnRow(const configdb::CTSPRecordSet& row, CXeltReg& store);
// Assigns every listed column of the row being edited or added from the store.
void WriteOwnRow(const CXeltReg& store, configdb::CTSPRecordSet& row);

}  // namespace korvane::provider::config_db
