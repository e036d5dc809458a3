#!/usr/bin/env bash
# Starts vexa-geometry-server on free ports, posts every sample of docs/server.md and each kind
# of refusal with curl, checks the HTTP codes and bodies, and stops the servers with SIGTERM.
# usage: geometry_server_http.sh <vexa-geometry-server> <docs/server.md>
set -u
server=$1
doc=$2
work=$(mktemp -d)
pids=()
cleanup() {
  for p in "${pids[@]}"; do kill -KILL "$p" 2>/dev/null; done
  rm -rf "$work"
}
trap cleanup EXIT
export VEXA_REGISTRY=$work/registry
failures=0
fail() {
  echo "FAIL: $*"
  failures=$((failures + 1))
}

# Starts a server with the given options; sets port and pid.
start() {
  local out=$work/server.$RANDOM
  "$server" --listen 127.0.0.1:0 "$@" >"$out" 2>&1 &
  pid=$!
  pids+=("$pid")
  for _ in $(seq 100); do
    port=$(sed -n 's|^listening on http://127\.0\.0\.1:\([0-9][0-9]*\)$|\1|p' "$out")
    [ -n "$port" ] && return 0
    sleep 0.1
  done
  echo "the server did not start:"
  cat "$out"
  exit 1
}

# post <port> <file> <allowed codes, |-separated> <what>
post() {
  local code
  code=$(curl -s -o "$work/body" -w '%{http_code}' --data-binary @"$2" "http://127.0.0.1:$1/GeometryServer")
  if ! [[ "|$3|" == *"|$code|"* ]]; then
    fail "$4: HTTP $code, expected $3: $(head -c 300 "$work/body")"
    return
  fi
  case $code in
    200) grep -q 'Response' "$work/body" || fail "$4: 200 without a response document" ;;
    400 | 403) grep -Eq '^0x8[0-9A-F]{7} [A-Za-z_]+: ' "$work/body" || fail "$4: $code without the error text" ;;
  esac
}

stop() {
  kill -TERM "$1"
  wait "$1"
  local status=$?
  [ "$status" -eq 0 ] || fail "the server exited $status after SIGTERM"
}

start --threads 2
main=$pid
main_port=$port

# Every sample of the document, with the codes its marker allows.
samples=0
while IFS= read -r line; do
  if [[ $line =~ ^'<!-- sample '([a-z]+)' '([0-9|]+)' -->'$ ]]; then
    key=${BASH_REMATCH[1]}
    codes=${BASH_REMATCH[2]}
    : >"$work/$key.xml"
    reading=
    continue
  fi
  if [ -n "${key:-}" ]; then
    if [ "$line" = '```xml' ]; then
      reading=1
    elif [ "$line" = '```' ]; then
      post "$main_port" "$work/$key.xml" "$codes" "sample $key"
      samples=$((samples + 1))
      cp "$work/$key.xml" "$work/last-$key.xml"
      key=
    elif [ -n "$reading" ]; then
      printf '%s\n' "$line" >>"$work/$key.xml"
    fi
  fi
done <"$doc"
for request in project buffer relation densify simplify findsrbywkid findsrbywkt findunitsbywkid findunitsbywkt \
  getareasandlengths getlengths getlabelpoints malformed unknown missing failed wrongtype; do
  [ -f "$work/last-$request.xml" ] || fail "$doc has no sample $request"
done

# Other paths and methods.
code=$(curl -s -o /dev/null -w '%{http_code}' --data-binary @"$work/last-project.xml" "http://127.0.0.1:$main_port/other")
[ "$code" = 404 ] || fail "another path: HTTP $code"
code=$(curl -s -o /dev/null -w '%{http_code}' "http://127.0.0.1:$main_port/GeometryServer")
[ "$code" = 405 ] || fail "GET: HTTP $code"
# Still serving after every refusal.
post "$main_port" "$work/last-project.xml" 200 "project after the refusals"

# Capabilities and the body limit.
start --capabilities 'FindUnitsByWKID, FindSRByWKID' --max-request-bytes 4096
limited=$pid
post "$port" "$work/last-project.xml" 403 "a request left out of the capabilities"
post "$port" "$work/last-findunitsbywkid.xml" 200 "a request among the capabilities"
head -c 10000 /dev/zero | tr '\0' ' ' >"$work/large.xml"
post "$port" "$work/large.xml" 413 "a body over the limit"
post "$port" "$work/last-findsrbywkid.xml" 200 "a request after the refused body"

stop "$main"
stop "$limited"
pids=()
[ "$failures" -eq 0 ] || exit 1
echo "all $samples samples and refusals answered as expected"
