// The TAPI 2.2 service-provider interface: the handles and callbacks that pass
// between the telephony server (our TAPI host) and a service provider, the
// TSPI_ entry points a provider exports and the TUISPI_ entry points of its UI
// library.
//
// Handles are pointer-sized, as in 64-bit TAPI: the host's handles (HTAPI...)
// and the provider's (HDRV...) are opaque to the other side, and LINE_NEWCALL
// carries a pointer in dwParam2. Strings are UTF-16 (WCHAR). Every entry point
// returns 0, a negative LINEERR_/PHONEERR_ code, or (for a request that
// completes later through ASYNC_COMPLETION) the positive dwRequestID it was given.
#pragma once

#include "korvane/tapi/tapi.h"

namespace korvane::tapi {

// Gives each handle its own incomplete struct, so the compiler rejects an HDRVCALL where an
// HDRVLINE is expected and nobody can dereference either. HDRVCALL expands to struct HDRVCALL__,
// the pointer type HDRVCALL and LPHDRVCALL, a pointer to the handle, used where a function hands a
// handle back.
#define KORVANE_TSPI_HANDLE(name) \
  struct name##__;                \
  using name = name##__*;         \
  using LP##name = name*;
KORVANE_TSPI_HANDLE(HDRVCALL)
KORVANE_TSPI_HANDLE(HDRVLINE)
KORVANE_TSPI_HANDLE(HDRVPHONE)
KORVANE_TSPI_HANDLE(HDRVDIALOGINSTANCE)
KORVANE_TSPI_HANDLE(HTAPICALL)
KORVANE_TSPI_HANDLE(HTAPILINE)
KORVANE_TSPI_HANDLE(HTAPIPHONE)
KORVANE_TSPI_HANDLE(HTAPIDIALOGINSTANCE)
KORVANE_TSPI_HANDLE(HPROVIDER)
#undef KORVANE_TSPI_HANDLE

using DRV_REQUESTID = DWORD;

// Completes the request dwRequestID with 0 or an error code. Any thread, also
// before the function that started the request has returned.
using ASYNC_COMPLETION = void (*)(DRV_REQUESTID dwRequestID, LONG lResult);
// Line and phone events. LINE_CREATE and LINE_REMOVE (PHONE_CREATE,
// PHONE_REMOVE) go to the procedures given at TSPI_providerEnumDevices.
using LINEEVENT = void (*)(HTAPILINE htLine, HTAPICALL htCall, DWORD dwMsg, DWORD_PTR dwParam1,
                           DWORD_PTR dwParam2, DWORD_PTR dwParam3);
using PHONEEVENT = void (*)(HTAPIPHONE htPhone, DWORD dwMsg, DWORD_PTR dwParam1, DWORD_PTR dwParam2,
                            DWORD_PTR dwParam3);
// The UI library's way to the provider: the bytes reach
// TSPI_providerGenericDialogData with the same object id and type.
using TUISPIDLLCALLBACK = LONG (*)(DWORD_PTR dwObjectID, DWORD dwObjectType, LPVOID lpParams,
                                   DWORD dwSize);

// Device id of the first TSPI_lineNegotiateTSPIVersion, before any device exists.
inline constexpr DWORD INITIALIZE_NEGOTIATION = 0xFFFFFFFF;
// A provider sets this bit through lpdwTSPIOptions in TSPI_providerInit to ask that the host not
// enter it with a second call while one is still running.
inline constexpr DWORD LINETSPIOPTION_NONREENTRANT = 0x1;

// Provider-only line messages.
inline constexpr DWORD LINE_NEWCALL = 500;
// Device-specific events that concern one call, so htCall matters here as well as htLine.
inline constexpr DWORD LINE_CALLDEVSPECIFIC = 501;
inline constexpr DWORD LINE_CALLDEVSPECIFICFEATURE = 502;
// Starts a dialog at the provider's request, outside any TUISPI call in progress;
// TUISPI_providerGenericDialog is the UI library's side of it.
inline constexpr DWORD LINE_CREATEDIALOGINSTANCE = 503;
// Carries provider data to a running dialog, where it arrives through
// TUISPI_providerGenericDialogData.
inline constexpr DWORD LINE_SENDDIALOGINSTANCEDATA = 504;

// Values of dwObjectType, which tell how to read dwObjectID: as a line device id, a phone device
// id, a permanent provider id or a dialog instance handle. The handle is why dwObjectID is a
// DWORD_PTR and not a DWORD.
inline constexpr DWORD TUISPIDLL_OBJECT_LINEID = 1;
inline constexpr DWORD TUISPIDLL_OBJECT_PHONEID = 2;
inline constexpr DWORD TUISPIDLL_OBJECT_PROVIDERID = 3;
inline constexpr DWORD TUISPIDLL_OBJECT_DIALOGINSTANCE = 4;

// Characters of the buffer TSPI_providerUIIdentify fills.
inline constexpr DWORD MAX_PATH = 260;

}  // namespace korvane::tapi

// ---- TSPI entry points (exported by a provider; all optional to the linker) --
extern "C" {
// The entry points sit at global scope with C linkage, so that their plain names can be looked up
// with dlsym, while their types live in the namespace. The short prefix is undefined again below
// to keep it out of including files.
#define KT ::korvane::tapi
// Lines.
KT::LONG TSPI_lineAddToConference(KT::DRV_REQUESTID dwRequestID, KT::HDRVCALL hdConfCall,
                                  KT::HDRVCALL hdConsultCall);
// The user-user information is a counted block of bytes, not UTF-16 text: dwSize gives its length
// and no terminator should be relied on.
KT::LONG TSPI_lineAnswer(KT::DRV_REQUESTID dwRequestID, KT::HDRVCALL hdCall,
                         KT::LPCSTR lpsUserUserInfo, KT::DWORD dwSize);
KT::LONG TSPI_lineBlindTransfer(KT::DRV_REQUESTID dwRequestID, KT::HDRVCALL hdCall,
                                KT::LPCWSTR lpszDestAddress, KT::DWORD dwCountryCode);
// Takes no request id, so the line must be closed when this returns; there is no later completion
// to wait for.
KT::LONG TSPI_lineClose(KT::HDRVLINE hdLine);
// Releases the provider's call, after which hdCall is invalid. TSPI_lineDrop only disconnects: the
// handle lives on until this function is called.
KT::LONG TSPI_lineCloseCall(KT::HDRVCALL hdCall);
// The conference pair htConfCall and lphdConfCall matters only when dwTransferMode asks for the
// transfer to end as a three-way conference; a plain transfer creates no new call.
KT::LONG TSPI_lineCompleteTransfer(KT::DRV_REQUESTID dwRequestID, KT::HDRVCALL hdCall,
                                   KT::HDRVCALL hdConsultCall, KT::HTAPICALL htConfCall,
                                   KT::LPHDRVCALL lphdConfCall, KT::DWORD dwTransferMode);
// The const after LPLINECALLPARAMS, here and in the declarations below, makes the pointer constant
// and not the structure it points to, so the compiler won't stop a provider from writing to what
// is meant as input.
KT::LONG TSPI_lineConditionalMediaDetection(KT::HDRVLINE hdLine, KT::DWORD dwMediaModes,
                                            KT::LPLINECALLPARAMS const lpCallParams);
KT::LONG TSPI_lineConfigDialog(KT::DWORD dwDeviceID, KT::HWND hwndOwner,
                               KT::LPCWSTR lpszDeviceClass);
// Edits a configuration block without applying it: the block comes in as dwSize bytes and the
// edited one goes out in the VARSTRING. TSPI_lineSetDevConfig is what puts a block into effect.
KT::LONG TSPI_lineConfigDialogEdit(KT::DWORD dwDeviceID, KT::HWND hwndOwner,
                                   KT::LPCWSTR lpszDeviceClass, KT::LPVOID const lpDeviceConfigIn,
                                   KT::DWORD dwSize, KT::LPVARSTRING lpDeviceConfigOut);
// The line, address and call together give the scope of the request, and hdCall may be null when
// no call is meant. The layout of lpParams is private to the provider and the application.
KT::LONG TSPI_lineDevSpecific(KT::DRV_REQUESTID dwRequestID, KT::HDRVLINE hdLine,
                              KT::DWORD dwAddressID, KT::HDRVCALL hdCall, KT::LPVOID lpParams,
                              KT::DWORD dwSize);
KT::LONG TSPI_lineDevSpecificFeature(KT::DRV_REQUESTID dwRequestID, KT::HDRVLINE hdLine,
                                     KT::DWORD dwFeature, KT::LPVOID lpParams, KT::DWORD dwSize);
KT::LONG TSPI_lineDial(KT::DRV_REQUESTID dwRequestID, KT::HDRVCALL hdCall,
                       KT::LPCWSTR lpszDestAddress, KT::DWORD dwCountryCode);
KT::LONG TSPI_lineDrop(KT::DRV_REQUESTID dwRequestID, KT::HDRVCALL hdCall,
                       KT::LPCSTR lpsUserUserInfo, KT::DWORD dwSize);
// A nonzero bAllAddresses makes dwAddressID irrelevant. Some switches need a consultation call to
// set forwarding up, hence the call handle pair; a provider that makes none writes a null handle.
KT::LONG TSPI_lineForward(KT::DRV_REQUESTID dwRequestID, KT::HDRVLINE hdLine,
                          KT::DWORD bAllAddresses, KT::DWORD dwAddressID,
                          KT::LPLINEFORWARDLIST const lpForwardList, KT::DWORD dwNumRingsNoAnswer,
                          KT::HTAPICALL htConsultCall, KT::LPHDRVCALL lphdConsultCall,
                          KT::LPLINECALLPARAMS const lpCallParams);
// Has no request id although digits take time: the end is reported by a LINE_GENERATE event that
// carries dwEndToEndID, which lets the host match it to this call.
KT::LONG TSPI_lineGenerateDigits(KT::HDRVCALL hdCall, KT::DWORD dwEndToEndID, KT::DWORD dwDigitMode,
                                 KT::LPCWSTR lpszDigits, KT::DWORD dwDuration);
// The caller sets dwTotalSize, and the provider must leave it alone, write no further than it and
// report dwNeededSize and dwUsedSize. The negotiated dwTSPIVersion decides which fields the
// structure has.
KT::LONG TSPI_lineGetAddressCaps(KT::DWORD dwDeviceID, KT::DWORD dwAddressID,
                                 KT::DWORD dwTSPIVersion, KT::DWORD dwExtVersion,
                                 KT::LPLINEADDRESSCAPS lpAddressCaps);
KT::LONG TSPI_lineGetAddressID(KT::HDRVLINE hdLine, KT::LPDWORD lpdwAddressID,
                               KT::DWORD dwAddressMode, KT::LPCWSTR lpsAddress, KT::DWORD dwSize);
KT::LONG TSPI_lineGetAddressStatus(KT::HDRVLINE hdLine, KT::DWORD dwAddressID,
                                   KT::LPLINEADDRESSSTATUS lpAddressStatus);
KT::LONG TSPI_lineGetCallAddressID(KT::HDRVCALL hdCall, KT::LPDWORD lpdwAddressID);
// ReadLineCallInfo decodes this record, so part offsets count from the start of the structure and
// each part must end within dwUsedSize.
KT::LONG TSPI_lineGetCallInfo(KT::HDRVCALL hdCall, KT::LPLINECALLINFO lpCallInfo);
KT::LONG TSPI_lineGetCallStatus(KT::HDRVCALL hdCall, KT::LPLINECALLSTATUS lpCallStatus);
// ReadLineDevCaps decodes the result. It takes the provider, switch and line names as UTF-16 and
// DeviceClasses as a list closed by an empty string.
KT::LONG TSPI_lineGetDevCaps(KT::DWORD dwDeviceID, KT::DWORD dwTSPIVersion, KT::DWORD dwExtVersion,
                             KT::LPLINEDEVCAPS lpLineDevCaps);
// The block returned is opaque to the host and fits only TSPI_lineSetDevConfig with the same
// device class.
KT::LONG TSPI_lineGetDevConfig(KT::DWORD dwDeviceID, KT::LPVARSTRING lpDeviceConfig,
                               KT::LPCWSTR lpszDeviceClass);
KT::LONG TSPI_lineGetExtensionID(KT::DWORD dwDeviceID, KT::DWORD dwTSPIVersion,
                                 KT::LPLINEEXTENSIONID lpExtensionID);
KT::LONG TSPI_lineGetIcon(KT::DWORD dwDeviceID, KT::LPCWSTR lpszDeviceClass, KT::LPHICON lphIcon);
// dwSelect says whether hdLine, dwAddressID or hdCall identifies the object; the others are then
// to be ignored. hTargetProcess matters when the id returned is a handle, which is valid only in
// the process it was made for.
KT::LONG TSPI_lineGetID(KT::HDRVLINE hdLine, KT::DWORD dwAddressID, KT::HDRVCALL hdCall,
                        KT::DWORD dwSelect, KT::LPVARSTRING lpDeviceID, KT::LPCWSTR lpszDeviceClass,
                        KT::HANDLE hTargetProcess);
KT::LONG TSPI_lineGetLineDevStatus(KT::HDRVLINE hdLine, KT::LPLINEDEVSTATUS lpLineDevStatus);
KT::LONG TSPI_lineGetNumAddressIDs(KT::HDRVLINE hdLine, KT::LPDWORD lpdwNumAddressIDs);
KT::LONG TSPI_lineHold(KT::DRV_REQUESTID dwRequestID, KT::HDRVCALL hdCall);
// The two sides swap handles: the provider keeps htCall to name the call in later events and
// writes its own handle to lphdCall before returning, not at completion. If the request fails, the
// handle written has no meaning.
KT::LONG TSPI_lineMakeCall(KT::DRV_REQUESTID dwRequestID, KT::HDRVLINE hdLine, KT::HTAPICALL htCall,
                           KT::LPHDRVCALL lphdCall, KT::LPCWSTR lpszDestAddress,
                           KT::DWORD dwCountryCode, KT::LPLINECALLPARAMS const lpCallParams);
KT::LONG TSPI_lineNegotiateExtVersion(KT::DWORD dwDeviceID, KT::DWORD dwTSPIVersion,
                                      KT::DWORD dwLowVersion, KT::DWORD dwHighVersion,
                                      KT::LPDWORD lpdwExtVersion);
// The provider writes the highest version both sides support. The major number is in the upper 16
// bits: a host range of 0x00010003 to 0x00020002 and a provider that stops at 0x00020001 settle on
// 0x00020001. Ranges that don't overlap are an error.
KT::LONG TSPI_lineNegotiateTSPIVersion(KT::DWORD dwDeviceID, KT::DWORD dwLowVersion,
                                       KT::DWORD dwHighVersion, KT::LPDWORD lpdwTSPIVersion);
// The provider must keep htLine and lpfnEventProc for as long as the line is open, since line and
// call events go out through that procedure with that handle.
KT::LONG TSPI_lineOpen(KT::DWORD dwDeviceID, KT::HTAPILINE htLine, KT::LPHDRVLINE lphdLine,
                       KT::DWORD dwTSPIVersion, KT::LINEEVENT lpfnEventProc);
KT::LONG TSPI_linePickup(KT::DRV_REQUESTID dwRequestID, KT::HDRVLINE hdLine, KT::DWORD dwAddressID,
                         KT::HTAPICALL htCall, KT::LPHDRVCALL lphdCall, KT::LPCWSTR lpszDestAddress,
                         KT::LPCWSTR lpszGroupID);
// Creates the consultation call that TSPI_lineAddToConference later takes as hdConsultCall, so
// this request comes first.
KT::LONG TSPI_linePrepareAddToConference(KT::DRV_REQUESTID dwRequestID, KT::HDRVCALL hdConfCall,
                                         KT::HTAPICALL htConsultCall,
                                         KT::LPHDRVCALL lphdConsultCall,
                                         KT::LPLINECALLPARAMS const lpCallParams);
// Sends an offered call elsewhere without answering it, whereas a blind transfer moves a call that
// is already connected.
KT::LONG TSPI_lineRedirect(KT::DRV_REQUESTID dwRequestID, KT::HDRVCALL hdCall,
                           KT::LPCWSTR lpszDestAddress, KT::DWORD dwCountryCode);
KT::LONG TSPI_lineRemoveFromConference(KT::DRV_REQUESTID dwRequestID, KT::HDRVCALL hdCall);
KT::LONG TSPI_lineSelectExtVersion(KT::HDRVLINE hdLine, KT::DWORD dwExtVersion);
KT::LONG TSPI_lineSetAppSpecific(KT::HDRVCALL hdCall, KT::DWORD dwAppSpecific);
// The bytes come back in the CallData part of LINECALLINFO, which ReadLineCallInfo copies without
// interpreting.
KT::LONG TSPI_lineSetCallData(KT::DRV_REQUESTID dwRequestID, KT::HDRVCALL hdCall,
                              KT::LPVOID lpCallData, KT::DWORD dwSize);
KT::LONG TSPI_lineSetCallTreatment(KT::DRV_REQUESTID dwRequestID, KT::HDRVCALL hdCall,
                                   KT::DWORD dwTreatment);
KT::LONG TSPI_lineSetDefaultMediaDetection(KT::HDRVLINE hdLine, KT::DWORD dwMediaModes);
KT::LONG TSPI_lineSetDevConfig(KT::DWORD dwDeviceID, KT::LPVOID const lpDeviceConfig,
                               KT::DWORD dwSize, KT::LPCWSTR lpszDeviceClass);
// dwStatusToChange selects the status bits and fStatus applies to all of them: nonzero turns them
// on, zero turns them off.
KT::LONG TSPI_lineSetLineDevStatus(KT::DRV_REQUESTID dwRequestID, KT::HDRVLINE hdLine,
                                   KT::DWORD dwStatusToChange, KT::DWORD fStatus);
KT::LONG TSPI_lineSetStatusMessages(KT::HDRVLINE hdLine, KT::DWORD dwLineStates,
                                    KT::DWORD dwAddressStates);
// Makes two calls in one request, the conference and the first consultation call, each with its
// own handle pair. hdLine identifies the line when hdCall is null because no call exists yet.
KT::LONG TSPI_lineSetupConference(KT::DRV_REQUESTID dwRequestID, KT::HDRVCALL hdCall,
                                  KT::HDRVLINE hdLine, KT::HTAPICALL htConfCall,
                                  KT::LPHDRVCALL lphdConfCall, KT::HTAPICALL htConsultCall,
                                  KT::LPHDRVCALL lphdConsultCall, KT::DWORD dwNumParties,
                                  KT::LPLINECALLPARAMS const lpCallParams);
// First step of a consultation transfer: the call created here becomes hdConsultCall in
// TSPI_lineCompleteTransfer.
KT::LONG TSPI_lineSetupTransfer(KT::DRV_REQUESTID dwRequestID, KT::HDRVCALL hdCall,
                                KT::HTAPICALL htConsultCall, KT::LPHDRVCALL lphdConsultCall,
                                KT::LPLINECALLPARAMS const lpCallParams);
KT::LONG TSPI_lineSwapHold(KT::DRV_REQUESTID dwRequestID, KT::HDRVCALL hdActiveCall,
                           KT::HDRVCALL hdHeldCall);
KT::LONG TSPI_lineUnhold(KT::DRV_REQUESTID dwRequestID, KT::HDRVCALL hdCall);

// Phones.
KT::LONG TSPI_phoneClose(KT::HDRVPHONE hdPhone);
KT::LONG TSPI_phoneConfigDialog(KT::DWORD dwDeviceID, KT::HWND hwndOwner,
                                KT::LPCWSTR lpszDeviceClass);
KT::LONG TSPI_phoneDevSpecific(KT::DRV_REQUESTID dwRequestID, KT::HDRVPHONE hdPhone,
                               KT::LPVOID lpParams, KT::DWORD dwSize);
KT::LONG TSPI_phoneGetButtonInfo(KT::HDRVPHONE hdPhone, KT::DWORD dwButtonLampID,
                                 KT::LPPHONEBUTTONINFO lpButtonInfo);
// Reading phone data is synchronous, while TSPI_phoneSetData takes a request id and may complete
// later.
KT::LONG TSPI_phoneGetData(KT::HDRVPHONE hdPhone, KT::DWORD dwDataID, KT::LPVOID lpData,
                           KT::DWORD dwSize);
KT::LONG TSPI_phoneGetDevCaps(KT::DWORD dwDeviceID, KT::DWORD dwTSPIVersion, KT::DWORD dwExtVersion,
                              KT::LPPHONECAPS lpPhoneCaps);
KT::LONG TSPI_phoneGetDisplay(KT::HDRVPHONE hdPhone, KT::LPVARSTRING lpDisplay);
KT::LONG TSPI_phoneGetExtensionID(KT::DWORD dwDeviceID, KT::DWORD dwTSPIVersion,
                                  KT::LPPHONEEXTENSIONID lpExtensionID);
// Asks about a single hookswitch device, unlike TSPI_phoneGetHookSwitch, whose result is a bit set
// covering all of them.
KT::LONG TSPI_phoneGetGain(KT::HDRVPHONE hdPhone, KT::DWORD dwHookSwitchDev, KT::LPDWORD lpdwGain);
KT::LONG TSPI_phoneGetHookSwitch(KT::HDRVPHONE hdPhone, KT::LPDWORD lpdwHookSwitchDevs);
KT::LONG TSPI_phoneGetIcon(KT::DWORD dwDeviceID, KT::LPCWSTR lpszDeviceClass, KT::LPHICON lphIcon);
KT::LONG TSPI_phoneGetID(KT::HDRVPHONE hdPhone, KT::LPVARSTRING lpDeviceID,
                         KT::LPCWSTR lpszDeviceClass, KT::HANDLE hTargetProcess);
KT::LONG TSPI_phoneGetStatus(KT::HDRVPHONE hdPhone, KT::LPPHONESTATUS lpPhoneStatus);
KT::LONG TSPI_phoneGetVolume(KT::HDRVPHONE hdPhone, KT::DWORD dwHookSwitchDev,
                             KT::LPDWORD lpdwVolume);
KT::LONG TSPI_phoneNegotiateExtVersion(KT::DWORD dwDeviceID, KT::DWORD dwTSPIVersion,
                                       KT::DWORD dwLowVersion, KT::DWORD dwHighVersion,
                                       KT::LPDWORD lpdwExtVersion);
// Asked for phone device ids; the negotiation before any device exists goes through the line
// function with INITIALIZE_NEGOTIATION.
KT::LONG TSPI_phoneNegotiateTSPIVersion(KT::DWORD dwDeviceID, KT::DWORD dwLowVersion,
                                        KT::DWORD dwHighVersion, KT::LPDWORD lpdwTSPIVersion);
KT::LONG TSPI_phoneOpen(KT::DWORD dwDeviceID, KT::HTAPIPHONE htPhone, KT::LPHDRVPHONE lphdPhone,
                        KT::DWORD dwTSPIVersion, KT::PHONEEVENT lpfnEventProc);
KT::LONG TSPI_phoneSelectExtVersion(KT::HDRVPHONE hdPhone, KT::DWORD dwExtVersion);
KT::LONG TSPI_phoneSetData(KT::DRV_REQUESTID dwRequestID, KT::HDRVPHONE hdPhone, KT::DWORD dwDataID,
                           KT::LPVOID const lpData, KT::DWORD dwSize);
// lpsDisplay is counted by dwSize and need not end in a NUL.
KT::LONG TSPI_phoneSetDisplay(KT::DRV_REQUESTID dwRequestID, KT::HDRVPHONE hdPhone, KT::DWORD dwRow,
                              KT::DWORD dwColumn, KT::LPCWSTR lpsDisplay, KT::DWORD dwSize);
KT::LONG TSPI_phoneSetGain(KT::DRV_REQUESTID dwRequestID, KT::HDRVPHONE hdPhone,
                           KT::DWORD dwHookSwitchDev, KT::DWORD dwGain);
// One mode is applied to every device whose bit is set in dwHookSwitchDevs.
KT::LONG TSPI_phoneSetHookSwitch(KT::DRV_REQUESTID dwRequestID, KT::HDRVPHONE hdPhone,
                                 KT::DWORD dwHookSwitchDevs, KT::DWORD dwHookSwitchMode);
KT::LONG TSPI_phoneSetLamp(KT::DRV_REQUESTID dwRequestID, KT::HDRVPHONE hdPhone,
                           KT::DWORD dwButtonLampID, KT::DWORD dwLampMode);
KT::LONG TSPI_phoneSetStatusMessages(KT::HDRVPHONE hdPhone, KT::DWORD dwPhoneStates,
                                     KT::DWORD dwButtonModes, KT::DWORD dwButtonStates);
KT::LONG TSPI_phoneSetVolume(KT::DRV_REQUESTID dwRequestID, KT::HDRVPHONE hdPhone,
                             KT::DWORD dwHookSwitchDev, KT::DWORD dwVolume);

// The provider itself.
KT::LONG TSPI_providerConfig(KT::HWND hwndOwner, KT::DWORD dwPermanentProviderID);
// Answers a LINE_CREATE event: dwTempID is the provider's own temporary id from that event, and
// dwDeviceID is the id the host has assigned. The provider must record the pair, as later calls
// use only dwDeviceID.
KT::LONG TSPI_providerCreateLineDevice(KT::DWORD_PTR dwTempID, KT::DWORD dwDeviceID);
KT::LONG TSPI_providerCreatePhoneDevice(KT::DWORD_PTR dwTempID, KT::DWORD dwDeviceID);
// Reports device counts before TSPI_providerInit hands out ids. The provider keeps hProvider and
// both procedures, because a device that appears later is announced through them and hProvider
// tells the host whose it is.
KT::LONG TSPI_providerEnumDevices(KT::DWORD dwPermanentProviderID, KT::LPDWORD lpdwNumLines,
                                  KT::LPDWORD lpdwNumPhones, KT::HPROVIDER hProvider,
                                  KT::LINEEVENT lpfnLineCreateProc,
                                  KT::PHONEEVENT lpfnPhoneCreateProc);
KT::LONG TSPI_providerFreeDialogInstance(KT::HDRVDIALOGINSTANCE hdDlgInst);
KT::LONG TSPI_providerGenericDialogData(KT::DWORD_PTR dwObjectID, KT::DWORD dwObjectType,
                                        KT::LPVOID lpParams, KT::DWORD dwSize);
// Device ids run upward from the bases: with dwLineDeviceIDBase 4 and three lines, the provider
// owns line ids 4, 5 and 6. lpfnCompletionProc must be kept until shutdown, since each
// asynchronous request is finished through it.
KT::LONG TSPI_providerInit(KT::DWORD dwTSPIVersion, KT::DWORD dwPermanentProviderID,
                           KT::DWORD dwLineDeviceIDBase, KT::DWORD dwPhoneDeviceIDBase,
                           KT::DWORD_PTR dwNumLines, KT::DWORD_PTR dwNumPhones,
                           KT::ASYNC_COMPLETION lpfnCompletionProc, KT::LPDWORD lpdwTSPIOptions);
KT::LONG TSPI_providerInstall(KT::HWND hwndOwner, KT::DWORD dwPermanentProviderID);
KT::LONG TSPI_providerRemove(KT::HWND hwndOwner, KT::DWORD dwPermanentProviderID);
KT::LONG TSPI_providerShutdown(KT::DWORD dwTSPIVersion, KT::DWORD dwPermanentProviderID);
// The buffer holds MAX_PATH characters, terminator included. UiEntryPoint resolves a relative name
// against the provider's own directory.
KT::LONG TSPI_providerUIIdentify(KT::LPWSTR lpszUIDLLName);

// ---- TUISPI entry points (exported by a provider's UI library) --------------
KT::LONG TUISPI_lineConfigDialog(KT::TUISPIDLLCALLBACK lpfnUIDLLCallback, KT::DWORD dwDeviceID,
                                 KT::HWND hwndOwner, KT::LPCWSTR lpszDeviceClass);
KT::LONG TUISPI_lineConfigDialogEdit(KT::TUISPIDLLCALLBACK lpfnUIDLLCallback, KT::DWORD dwDeviceID,
                                     KT::HWND hwndOwner, KT::LPCWSTR lpszDeviceClass,
                                     KT::LPVOID const lpDeviceConfigIn, KT::DWORD dwSize,
                                     KT::LPVARSTRING lpDeviceConfigOut);
// Must keep the same parameters as TUISPI_lineConfigDialog: the host calls both through one
// function pointer type, DeviceDialog, cast from dlsym, so the compiler can't notice a mismatch.
KT::LONG TUISPI_phoneConfigDialog(KT::TUISPIDLLCALLBACK lpfnUIDLLCallback, KT::DWORD dwDeviceID,
                                  KT::HWND hwndOwner, KT::LPCWSTR lpszDeviceClass);
// The owner window comes before the id here, the reverse of the device dialogs, so the host uses a
// separate pointer type, ProviderDialog, for this, install and remove.
KT::LONG TUISPI_providerConfig(KT::TUISPIDLLCALLBACK lpfnUIDLLCallback, KT::HWND hwndOwner,
                               KT::DWORD dwPermanentProviderID);
// The library signals hEvent once the dialog can accept data; TUISPI_providerGenericDialogData
// should not be expected to work before that.
KT::LONG TUISPI_providerGenericDialog(KT::TUISPIDLLCALLBACK lpfnUIDLLCallback,
                                      KT::HTAPIDIALOGINSTANCE htDlgInst, KT::LPVOID lpParams,
                                      KT::DWORD dwSize, KT::HANDLE hEvent);
KT::LONG TUISPI_providerGenericDialogData(KT::HTAPIDIALOGINSTANCE htDlgInst, KT::LPVOID lpParams,
                                          KT::DWORD dwSize);
KT::LONG TUISPI_providerInstall(KT::TUISPIDLLCALLBACK lpfnUIDLLCallback, KT::HWND hwndOwner,
                                KT::DWORD dwPermanentProviderID);
KT::LONG TUISPI_providerRemove(KT::TUISPIDLLCALLBACK lpfnUIDLLCallback, KT::HWND hwndOwner,
                               KT::DWORD dwPermanentProviderID);
#undef KT
}
