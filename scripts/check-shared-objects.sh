#!/usr/bin/env bash
# Checks the binaries of a build for one platform per process: the link server's library
# shows its host only its four entry points, the provider's UI library only its eight, no program or library other than the platform
# library holds the platform's own code (a second copy would bring a second set of event
# loops and sinks), and every program or library that uses it loads the one shared library.
set -euo pipefail

build=${1:?usage: check-shared-objects.sh <build folder>}
server=$build/link/libkorvane-asn1.so
platform=$build/platform/libkorvane_platform.so
failed=0

fail() {
  echo "$*" >&2
  failed=1
}

# The programs, shared and static libraries that the build's link steps make (Ninja's view,
# so that leftovers of an earlier configuration do not count).
objects() {
  ninja -C "$build" -t targets all | awk -F': ' '$2 ~ /_LINKER__/ { print $1 }' | sort -u |
    while IFS= read -r file; do
      [[ $file = /* ]] || file=$build/$file
      [ -f "$file" ] || continue
      case $(head -c 7 "$file" | od -An -c | tr -d ' ') in
        177ELF*|'!<arch>') echo "$file" ;;
      esac
    done
}

expected=$'DllCanUnloadNow\nDllGetClassObject\nDllRegisterServer\nDllUnregisterServer'
exports=$(nm -D --defined-only "$server" | awk '{ print $NF }' | sort)
if [ "$exports" != "$expected" ]; then
  fail "$server exports more than its four entry points:"
  comm -13 <(echo "$expected") <(echo "$exports") | awk 'NR <= 20' >&2
fi

uiLibrary=$build/provider_ui/libkorvane-xelt3rd-ui.so
if [ -f "$uiLibrary" ]; then
  expected=$'TUISPI_lineConfigDialog\nTUISPI_lineConfigDialogEdit\nTUISPI_phoneConfigDialog
TUISPI_providerConfig\nTUISPI_providerGenericDialog\nTUISPI_providerGenericDialogData
TUISPI_providerInstall\nTUISPI_providerRemove'
  exports=$(nm -D --defined-only "$uiLibrary" | awk '{ print $NF }' | sort)
  if [ "$exports" != "$(echo "$expected" | sort)" ]; then
    fail "$uiLibrary exports more or less than its eight entry points:"
    comm -3 <(echo "$expected" | sort) <(echo "$exports") | awk 'NR <= 20' >&2
  fi
fi

# The platform's out-of-line code: functions its sources define (inline ones are weak).
platformCode=$(mktemp)
trap 'rm -f "$platformCode"' EXIT
nm -D --defined-only "$platform" | awk '$2 == "T" && $3 ~ /^_ZNK?7korvane8platform/ { print $3 }' |
  sort -u > "$platformCode"
[ -s "$platformCode" ] || fail "$platform defines no platform functions"

programs=0
while IFS= read -r file; do
  [ "$(readlink -f "$file")" = "$(readlink -f "$platform")" ] && continue
  copies=$(nm --defined-only "$file" 2>/dev/null | awk '{ print $NF }' | sort -u |
    comm -12 - "$platformCode" | awk 'NR <= 3')
  [ -z "$copies" ] || fail "$file holds a copy of the platform's code, e.g. ${copies//$'\n'/, }"
  case $(head -c 4 "$file" | od -An -c | tr -d ' ') in 177ELF) ;; *) continue ;; esac
  uses=$(nm -D --undefined-only "$file" 2>/dev/null | awk '$2 ~ /^_ZNK?7korvane8platform/' | wc -l)
  [ "$uses" -gt 0 ] || continue
  loads=$(ldd "$file" | awk '/libkorvane_platform/ && !/not found/' | wc -l)
  if [ "$loads" -ne 1 ]; then
    fail "$file loads the platform library $loads times:"$'\n'"$(ldd "$file" | grep korvane)"
  fi
  programs=$((programs + 1))
done < <(objects)

[ "$failed" -eq 0 ] || exit 1
echo "shared objects: the link server exports its four entry points; $programs programs and" \
  "libraries load the one platform library, none holds a copy of it"
