#!/usr/bin/env bash
# The dispatcher demo against a built tree: in KORVANE_ROOT (or a fresh temporary root) it
# registers the link server and the dispatcher, writes the demo configuration (one PBX
# node at the simulated PBX node, this PC as a CSTA-application client), starts the
# simulator and the dispatcher in the foreground, runs the demo CSTA client, then stops
# both daemons with SIGTERM and waits for them. Its status is the client's.
#
# usage: scripts/demo.sh BUILD_DIR
set -euo pipefail

build=${1:?usage: scripts/demo.sh BUILD_DIR}
build=$(cd "$build" && pwd)

step() { printf '\n== %s\n' "$*"; }

made_root=
if [ -z "${KORVANE_ROOT:-}" ]; then
  KORVANE_ROOT=$(mktemp -d)
  made_root=$KORVANE_ROOT
fi
mkdir -p "$KORVANE_ROOT"
export KORVANE_ROOT
logs=$(mktemp -d)
sim_pid=
dispatcher_pid=
stop_daemons() {
  for pid in $dispatcher_pid $sim_pid; do
    kill -TERM "$pid" 2>/dev/null || true
  done
  for pid in $dispatcher_pid $sim_pid; do
    wait "$pid" 2>/dev/null || true
  done
  dispatcher_pid=
  sim_pid=
}
cleanup() {
  stop_daemons
  rm -rf "$logs"
  if [ -n "$made_root" ]; then rm -rf "$made_root"; fi
}
trap cleanup EXIT

# Waits up to 10 s for a line matching $2 in file $1.
wait_for_line() {
  for _ in $(seq 1 100); do
    if grep -q -- "$2" "$1" 2>/dev/null; then return 0; fi
    sleep 0.1
  done
  echo "demo: '$2' did not appear in $1:" >&2
  cat "$1" >&2 || true
  return 1
}

# A free TCP port of the loopback address for the dispatcher's clients.
free_port() {
  python3 -c 'import socket; s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])'
}

step "register the link server and the dispatcher in $KORVANE_ROOT"
"$build/platform/regsvr/korvane_regsvr" "$build/link/libkorvane-asn1.so"
"$build/dispatcher/service/qvrservice" -RegServer

step "start the simulated PBX node"
"$build/dispatcher/pbx_node_sim/pbx_node_sim" >"$logs/pbx.log" 2>&1 &
sim_pid=$!
wait_for_line "$logs/pbx.log" "listening on"
pbx_port=$(sed -n 's/.*listening on 127\.0\.0\.1:\([0-9]*\).*/\1/p' "$logs/pbx.log")
listener_port=$(free_port)
echo "pbx_node_sim listens on 127.0.0.1:$pbx_port"

step "configure one PBX node at the simulator, clients on port $listener_port"
"$build/dispatcher/demo_client/csta_demo_client" --configure --pbx-port "$pbx_port" \
  --port "$listener_port"

step "start the dispatcher in the foreground (its event log in $logs/dispatcher.log)"
"$build/dispatcher/service/qvrservice" >"$logs/dispatcher.log" 2>&1 &
dispatcher_pid=$!
wait_for_line "$logs/dispatcher.log" "Create Listen-Port OK"

step "the CSTA client: login, poll, monitor, call, its events, release"
status=0
"$build/dispatcher/demo_client/csta_demo_client" --port "$listener_port" || status=$?

step "stop the dispatcher and the simulator with SIGTERM"
stop_daemons
echo "-- the dispatcher's event log:"
cat "$logs/dispatcher.log"
echo "-- the simulator:"
cat "$logs/pbx.log"
step "demo done: client status $status"
exit "$status"
