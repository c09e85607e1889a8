#!/usr/bin/env bash
# The demo of the whole system against a built tree: in KORVANE_ROOT (or a fresh temporary
# root) it registers the link server and the dispatcher, writes the demo configuration (one
# PBX node at the simulated PBX node, this PC as a CSTA-application client and as a TAPI
# provider of node type 5 with stations 200 and 201), starts the simulator and the
# dispatcher in the foreground and runs the demo CSTA client, then two of them at once on
# the same station, each waiting for the events of its own call. Then the TAPI host runs the
# provider through the running dispatcher with scripts/demo-calls.tapi: 200 calls 201, 201
# answers, 200 holds and retrieves the call, consults an outside number and transfers 201 to
# it, and 201 makes a conference of three with a second outside number and drops it; every
# TAPI event is printed with its call state's name, beside the CSTA units the simulator
# exchanges meanwhile. Both daemons stop with SIGTERM at the end. Its status is 0 when the
# client and the host succeeded.
#
# The simulator prints one line a unit ("link 1 <- makeCall invoke 5"); KORVANE_DEMO_HEX=1
# starts it with --hex, which adds each unit's octets and decoded text.
#
# usage: scripts/demo.sh TREE
# TREE is a build tree or an installed one (cmake --install ... --prefix TREE). The demo's
# registry and configuration database stay in $KORVANE_ROOT; a root the demo made itself is
# removed at the end unless KORVANE_KEEP_ROOT=1, which keeps it and prints where it is.
set -euo pipefail

tree=${1:?usage: scripts/demo.sh TREE}
tree=$(cd "$tree" && pwd)
if [ -x "$tree/bin/qvrservice" ]; then
  regsvr=$tree/bin/korvane_regsvr
  link_server=$tree/lib/korvane/libkorvane-asn1.so
  dispatcher=$tree/bin/qvrservice
  simulator=$tree/bin/pbx_node_sim
  demo_client=$tree/bin/csta_demo_client
  tapihost=$tree/bin/tapihost
  provider=$tree/lib/korvane/libkorvane-xelt3rd.so
else
  regsvr=$tree/platform/regsvr/korvane_regsvr
  link_server=$tree/link/libkorvane-asn1.so
  dispatcher=$tree/dispatcher/service/qvrservice
  simulator=$tree/simulator/pbx_node_sim/pbx_node_sim
  demo_client=$tree/simulator/demo_client/csta_demo_client
  tapihost=$tree/platform/tapi/host/tapihost
  provider=$tree/provider/tsp/libkorvane-xelt3rd.so
fi

step() { printf '\n== %s\n' "$*"; }

made_root=
if [ -z "${KORVANE_ROOT:-}" ]; then
  KORVANE_ROOT=$(mktemp -d)
  made_root=$KORVANE_ROOT
fi
# As the system's own directories: 0750 at most, whatever the caller's umask.
(umask 027 && mkdir -p "$KORVANE_ROOT")
export KORVANE_ROOT
logs=$(mktemp -d)
sim_pid=
dispatcher_pid=
units_pid=
# The dispatcher first, so its abort reaches the node and the node's last line is its own stop.
stop_daemons() {
  for pid in $dispatcher_pid $sim_pid; do
    kill -TERM "$pid" 2>/dev/null || true
    wait "$pid" 2>/dev/null || true
  done
  dispatcher_pid=
  sim_pid=
}
cleanup() {
  if [ -n "$units_pid" ]; then kill "$units_pid" 2>/dev/null || true; fi
  stop_daemons
  rm -rf "$logs"
  if [ -n "$made_root" ]; then
    if [ "${KORVANE_KEEP_ROOT:-0}" = 1 ]; then
      echo "demo: the root is kept in $made_root (KORVANE_ROOT=$made_root korvane-reg ...)"
    else
      rm -rf "$made_root"
    fi
  fi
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
"$regsvr" "$link_server"
"$dispatcher" -RegServer

step "start the simulated PBX node (every unit it exchanges in $logs/pbx.log)"
sim_output=--verbose
if [ "${KORVANE_DEMO_HEX:-0}" = 1 ]; then sim_output=--hex; fi
"$simulator" "$sim_output" >"$logs/pbx.log" 2>&1 &
sim_pid=$!
wait_for_line "$logs/pbx.log" "listening on"
pbx_port=$(sed -n 's/.*listening on 127\.0\.0\.1:\([0-9]*\).*/\1/p' "$logs/pbx.log")
listener_port=$(free_port)
echo "pbx_node_sim listens on 127.0.0.1:$pbx_port"

step "configure one PBX node at the simulator, clients on port $listener_port, the provider"
"$demo_client" --configure --pbx-port "$pbx_port" \
  --port "$listener_port"

step "start the dispatcher in the foreground (its event log in $logs/dispatcher.log)"
"$dispatcher" >"$logs/dispatcher.log" 2>&1 &
dispatcher_pid=$!
wait_for_line "$logs/dispatcher.log" "Create Listen-Port OK"

step "the CSTA client: login, poll, monitor, call, its events, release"
status=0
"$demo_client" --port "$listener_port" || status=$?

step "two CSTA clients at once on station 200: each waits for the events of its own call"
"$demo_client" --port "$listener_port" --called 301 \
  >"$logs/client1.log" 2>&1 &
first_pid=$!
"$demo_client" --port "$listener_port" --called 302 \
  >"$logs/client2.log" 2>&1 &
second_pid=$!
for client in 1 2; do
  pid=$first_pid
  if [ "$client" = 2 ]; then pid=$second_pid; fi
  client_status=0
  wait "$pid" || client_status=$?
  echo "client $client: $(grep '^demo: \(released\|FAILED\)' "$logs/client$client.log" || echo 'no result')"
  if [ "$client_status" != 0 ] && [ "$status" = 0 ]; then status=$client_status; fi
done

step "the TAPI provider in tapihost through the dispatcher: a call placed, answered, held and retrieved, a consultation transfer and a conference of three"
# The simulator's units of this step, as they pass ("pbx:" lines), beside the host's events.
tail --pid=$$ -s 0.1 -n 0 -f "$logs/pbx.log" | sed -u 's/^/    pbx: /' &
units_pid=$!
host_status=0
KORVANE_TRACE_FILE="$logs/provider.trace" "$tapihost" \
  --provider "$provider" \
  --script "$(dirname "$0")/demo-calls.tapi" 2>"$logs/tapihost.err" || host_status=$?
kill "$units_pid" 2>/dev/null || true
wait "$units_pid" 2>/dev/null || true
units_pid=
if [ "$host_status" != 0 ]; then
  echo "-- tapihost failed:"
  cat "$logs/tapihost.err"
  echo "-- the provider's trace:"
  tail -n 200 "$logs/provider.trace" 2>/dev/null || true
fi

step "stop the dispatcher and the simulator with SIGTERM"
stop_daemons
echo "-- the dispatcher's event log:"
cat "$logs/dispatcher.log"
echo "-- the simulator: its last lines"
tail -n 5 "$logs/pbx.log"
if [ "$status" = 0 ]; then status=$host_status; fi
step "demo done: status $status"
exit "$status"
