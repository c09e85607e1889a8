// The BER runtime: buffer, tags and lengths, primitive value classes and the
// trace text stream.
#pragma once

#include "korvane/asn1/asn_bits.h"
#include "korvane/asn1/asn_bool.h"
#include "korvane/asn1/asn_int.h"
#include "korvane/asn1/asn_null.h"
#include "korvane/asn1/asn_octs.h"
#include "korvane/asn1/asn_oid.h"
#include "korvane/asn1/asn_type.h"
#include "korvane/asn1/ber.h"
#include "korvane/asn1/buf.h"
#include "korvane/asn1/decode_error.h"
#include "korvane/asn1/failure.h"
#include "korvane/asn1/fragments.h"
#include "korvane/asn1/obgstream.h"
#include "korvane/asn1/warnings.h"
