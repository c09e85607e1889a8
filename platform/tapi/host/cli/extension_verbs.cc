/*
 * Supplies two command verbs for a line's extensions: one selects the extension version, the other
 * sends a device-specific feature request. ExtensionVerbs returns the table through which the
 * handlers are reached. A handler parses its words, calls the provider through the host and
 * returns an empty text on success or an error word. Only the feature request prints a line, with
 * its request id.
 */
#include "extension_verbs.h"

#include <optional>
#include <string>

#include "korvane/tapi/host/names.h"

namespace korvane::tapi::host {
namespace {

using Words = std::vector<std::string>;

std::string Failed(LONG result) { return result == 0 ? "" : ResultName(result); }

// extversion LINE VERSION: 0 selects no extension.
std::string SelectExtVersion(VerbContext& c, const Words& w) {
  const std::optional<DWORD> line = NumberArgument(w[1]);
  const std::optional<DWORD> version = NumberArgument(w[2]);
  if (!line || !version) return "BADNUMBER";
  return Failed(c.host.tspi().lineSelectExtVersion(c.host.LineHandle(*line), *version));
}

// devfeature LINE FEATURE [HEXBYTES]: the feature's parameters as bytes, none when left out.
std::string DevSpecificFeature(VerbContext& c, const Words& w) {
  const std::optional<DWORD> line = NumberArgument(w[1]);
  const std::optional<DWORD> feature = NumberArgument(w[2]);
  if (!line || !feature) return "BADNUMBER";
  const std::string hex = w.size() > 3 ? w[3] : "";
  if (hex.size() % 2 != 0) return "BADNUMBER";
  std::vector<unsigned char> bytes;
  // Two digits make one byte: "0a1f" becomes "0x0a" and "0x1f", so 10 and 31. The even length
  // checked above means that no pair is cut short.
  for (std::size_t i = 0; i < hex.size(); i += 2) {
    const std::optional<DWORD> byte = NumberArgument("0x" + hex.substr(i, 2));
    if (!byte) return "BADNUMBER";
    bytes.push_back(static_cast<unsigned char>(*byte));
  }
  const HDRVLINE hdLine = c.host.LineHandle(*line);
  const Request r = c.host.Async("lineDevSpecificFeature", [&](DRV_REQUESTID id) {
    return c.host.tspi().lineDevSpecificFeature(id, hdLine, *feature,
                                                bytes.empty() ? nullptr : bytes.data(),
                                                static_cast<DWORD>(bytes.size()));
  });
  // A request that did not start has no later answer, so the provider's return value is reported
  // now.
  if (!r.started()) return Failed(r.returned);
  c.print("REQUEST request=" + std::to_string(r.id));
  return "";
}

}  // namespace

const std::vector<Verb>& ExtensionVerbs() {
  static const std::vector<Verb> verbs = {
      {"extversion", "LINE VERSION", 2, &SelectExtVersion},
      {"devfeature", "LINE FEATURE [HEXBYTES]", 2, &DevSpecificFeature},
  };
  return verbs;
}

}  // namespace korvane::tapi::host
