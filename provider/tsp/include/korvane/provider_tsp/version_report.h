// The version report of device enumeration: the file version of each of the system's
// components from the program-version table (a component nobody registered and whose
// installed file has no stamp counts as missing and is skipped), each as a trace and an
// information event (category 9), and three version values in the provider's registry key.
#pragma once

namespace korvane::provider {

void WriteVersionReport();
// "Asnel3.LIB", "Velkora" and "TolvarClient.mdb" under HKLM\Software\Korvane\Xelt_3rd; true
// only when all three were written, nothing when the key cannot be opened.
bool WriteVersionRegistryValues();

}  // namespace korvane::provider
