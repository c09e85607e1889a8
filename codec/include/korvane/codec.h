// The CSTA phase III codec: the only way the rest of the system reaches BER.
//
// The entry points (EncodeMessage, DecodeMessage, PrintMessage, GetAsnVersion) with every
// generated type of the message, so that a caller can build, read and destroy a CSTAMsg, and
// the password masking of traces. Code that only passes messages on includes
// <korvane/codec/entry_points.h>, which declares CSTAMsg without its types.
//
// Thread rules: those of the entry points (entry_points.h).
#pragma once

#include "korvane/asn1/runtime.h"
#include "korvane/codec/entry_points.h"
#include "korvane/codec/password_mask.h"
#include "korvane/codec_types.h"
