// The CSTA phase III codec: everything a user of the codec includes.
#pragma once

#include "korvane/asn1/runtime.h"
