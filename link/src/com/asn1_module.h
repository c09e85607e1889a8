// The entry points of the link server's shared library (deliverable Asn1), resolved by the
// COM-like layer with dlopen. They never let an exception out.
//
//   DllGetClassObject   the class factory of Asn1Connection
//   DllCanUnloadNow     S_OK when no object and no server lock is alive, else S_FALSE
//   DllRegisterServer   the class, its ProgIDs and the event source "Asn1"
//   DllUnregisterServer their removal
#pragma once

#include "korvane/platform/guid.h"
#include "korvane/platform/hresult.h"

#define KORVANE_ASN1_EXPORT __attribute__((visibility("default")))

extern "C" {
KORVANE_ASN1_EXPORT korvane::platform::HRESULT DllGetClassObject(
    const korvane::platform::CLSID& clsid, const korvane::platform::IID& iid, void** object);
KORVANE_ASN1_EXPORT korvane::platform::HRESULT DllCanUnloadNow();
KORVANE_ASN1_EXPORT korvane::platform::HRESULT DllRegisterServer();
KORVANE_ASN1_EXPORT korvane::platform::HRESULT DllUnregisterServer();
}
