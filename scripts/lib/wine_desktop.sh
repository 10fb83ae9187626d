# A private X server and Wine prefix for one end-to-end test of a Windows
# program, sourced by scripts/e2e-wine.sh and scripts/e2e-rescue-wine.sh.
#
#   wine_e2e_begin NAME            a work folder ($work) removed at exit (kept
#                                  with QUORVEL_E2E_KEEP=1), the Wine variables,
#                                  fail and wait_for
#   wine_desktop_start SIZE FIRST  Xvfb on the first free display from :FIRST,
#                                  a fresh prefix, its fonts, and one virtual
#                                  desktop of SIZE (e.g. 640x480) where Wine draws
#                                  the captions itself (there is no window manager)
# The test sets driver_pid to the driver's process while it runs.

wine_e2e_begin() {
  e2e_name=$1
  started=$(date +%s.%N)
  work=$(mktemp -d "/tmp/quorvel-$e2e_name.XXXXXX")
  xvfb_pid=
  driver_pid=
  export WINEPREFIX=$work/prefix WINEARCH=win32 WINEDEBUG=${WINEDEBUG:--all}
  # No .NET or HTML engine is needed, and their installers would ask.
  export WINEDLLOVERRIDES="mscoree,mshtml="
  trap wine_e2e_cleanup EXIT
}

wine_e2e_cleanup() {
  [ -n "$driver_pid" ] && kill "$driver_pid" 2>/dev/null || true
  timeout 20 wineserver -k 2>/dev/null || true
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null || true
  [ -n "$xvfb_pid" ] && wait "$xvfb_pid" 2>/dev/null || true
  if [ -n "${QUORVEL_E2E_KEEP:-}" ]; then echo "$e2e_name: kept $work" >&2; else rm -rf "$work"; fi
}

fail() {
  echo "FAIL: $*" >&2
  exit 1
}

# Waits up to $1 seconds for the command that follows to succeed.
wait_for() {
  local limit=$1
  shift
  local deadline=$((SECONDS + limit))
  until "$@"; do
    [ "$SECONDS" -lt "$deadline" ] || return 1
    sleep 0.2
  done
}

wine_desktop_start() {
  local size=$1 first=$2 n
  display=
  for n in $(seq "$first" $((first + 49))); do
    if [ ! -e "/tmp/.X11-unix/X$n" ] && [ ! -e "/tmp/.X$n-lock" ]; then
      display=:$n
      break
    fi
  done
  [ -n "$display" ] || fail "no free X display"
  Xvfb "$display" -screen 0 "${size}x24" -nolisten tcp >"$work/xvfb.log" 2>&1 &
  xvfb_pid=$!
  wait_for 20 test -e "/tmp/.X11-unix/X${display#:}" || fail "Xvfb did not start on $display"
  export DISPLAY=$display
  timeout 300 wineboot -i >"$work/wineboot.log" 2>&1 || fail "wineboot failed: $(tail -5 "$work/wineboot.log")"
  # Debian's Wine does not look in its own font folder, so the caption buttons'
  # Marlett symbols and MS Sans Serif would be missing; the prefix's Fonts folder
  # is always searched.
  if [ -d /usr/share/wine/fonts ]; then
    cp /usr/share/wine/fonts/* "$WINEPREFIX/drive_c/windows/Fonts/"
  fi
  timeout 60 wine reg add 'HKCU\Software\Wine\Explorer' /v Desktop /d Quorvel /f >/dev/null 2>&1
  timeout 60 wine reg add 'HKCU\Software\Wine\Explorer\Desktops' /v Quorvel /d "$size" /f >/dev/null 2>&1
}

# wait_for_driver WHAT HANDSHAKE SCREENSHOT: waits for the driver started in the
# background as $driver_pid (its output in $work/driver.log), takes the
# screenshot when it writes HANDSHAKE/screenshot.ready (the window's screen
# rectangle) and answers with screenshot.done; then shows the driver's lines
# and fails unless it passed and the screenshot was taken.
wait_for_driver() {
  local what=$1 handshake=$2 screenshot=$3 shot_taken=0 geometry driver_status=0
  while kill -0 "$driver_pid" 2>/dev/null; do
    if [ "$shot_taken" -eq 0 ] && [ -s "$handshake/screenshot.ready" ]; then
      geometry=$(tr -d '\r\n' <"$handshake/screenshot.ready")
      mkdir -p "$(dirname "$screenshot")"
      import -display "$display" -window root -crop "$geometry" +repage "$screenshot"
      : >"$handshake/screenshot.done"
      shot_taken=1
    fi
    sleep 0.2
  done
  wait "$driver_pid" || driver_status=$?
  driver_pid=
  tr -d '\r' <"$work/driver.log" | grep -E '^(ok|FAIL|PASS|  )' || true
  [ "$driver_status" -eq 0 ] || fail "the $what driver failed (status $driver_status)"
  [ "$shot_taken" -eq 1 ] || fail "no screenshot was taken"
}
