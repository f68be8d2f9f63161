# Sourced by the scripts that drive the real program in a private X server. The caller defines
# fail MESSAGE (which ends the script) and bin (the program), and kills $xvfb and $app on exit.
# The program's window holds the 640x480 picture at a whole scale, centred.

# start_private_session NAME: a temporary folder $work, removed at the end, holding HOME and
# XDG_STATE_HOME (the user's own are never touched), and a private X server; on exit $xvfb and
# $app are killed.
start_private_session() {
  export ASAN_OPTIONS=detect_leaks=0   # the X and SDL libraries keep their own allocations
  work=$(mktemp -d "/tmp/zmatch-$1.XXXXXX")
  export HOME=$work/home XDG_STATE_HOME=$work/state
  mkdir -p "$HOME"
  xvfb="" app=""
  trap 'kill $xvfb $app 2>/dev/null; rm -rf "$work"' EXIT
  start_xvfb
}

# A private X server on a display number it picks itself, so that no other server is in the way;
# sets xvfb and DISPLAY. -noreset: by default the server resets when its last client leaves, and
# a program that connects during that reset (right after the readiness probe) is refused.
start_xvfb() {
  local displayfile
  displayfile=$(mktemp)
  Xvfb -displayfd 1 -screen 0 1600x1200x24 -nolisten tcp -noreset >"$displayfile" 2>/dev/null & xvfb=$!
  for _ in $(seq 100); do [[ -s $displayfile ]] && break; sleep 0.1; done
  [[ -s $displayfile ]] || { rm -f "$displayfile"; fail "the X server did not start"; }
  export DISPLAY=":$(head -n 1 "$displayfile")"
  rm -f "$displayfile"
  for _ in $(seq 100); do xdpyinfo >/dev/null 2>&1 && break; sleep 0.1; done
  xdpyinfo >/dev/null 2>&1 || fail "the X server does not answer on $DISPLAY"
}

# start_app LOG [ARGUMENT...]: starts $bin in its own folder, where its fonts lie; sets app.
start_app() {
  local log=$1
  shift
  (cd "$(dirname "$bin")" && exec "$bin" "$@" </dev/null >"$log" 2>&1) & app=$!
}

# wait_for_window: the visible window of $app, within 10 s; sets win, fails (status 1) without one.
wait_for_window() {
  win=""
  for _ in $(seq 100); do
    win=$(xdotool search --onlyvisible --pid "$app" 2>/dev/null | head -n 1 || true)
    [[ -n $win ]] && return 0
    sleep 0.1
  done
  return 1
}

# The window's size and the picture's scale in it; sets width, height and scale.
read_scale() {
  read -r width height < <(xdotool getwindowgeometry "$win" | awk -F'[ x]+' '/Geometry/ {print $3, $4}')
  scale=$(( width / 640 < height / 480 ? width / 640 : height / 480 ))
}

# at X Y: the window position of the centre of framebuffer pixel (X, Y).
at() {
  echo $(( (width - 640 * scale) / 2 + $1 * scale + scale / 2 )) $(( (height - 480 * scale) / 2 + $2 * scale + scale / 2 ))
}

# area X0 Y0 X1 Y1: the window's picture of a framebuffer area (inclusive), as a hash.
area() {
  local x=$(( (width - 640 * scale) / 2 + $1 * scale )) y=$(( (height - 480 * scale) / 2 + $2 * scale ))
  xwd -id "$win" -silent | convert xwd:- -crop "$(( ($3 - $1 + 1) * scale ))x$(( ($4 - $2 + 1) * scale ))+$x+$y" +repage -format '%#' info:
}

# Whether the window shows anything but black: 1 or 0.
window_lit() {
  xwd -id "$win" -silent | convert xwd:- -format '%[fx:mean>0.001]' info: 2>/dev/null
}

# press DELAY KEY...: types the keys into the window one by one, DELAY seconds apart.
press() {
  local delay=$1
  shift
  for k in "$@"; do xdotool key --window "$win" "$k"; sleep "$delay"; done
}

# wait_for_end TENTHS: waits up to TENTHS tenths of a second for $app to end; status 1 if it runs on.
wait_for_end() {
  for _ in $(seq "$1"); do kill -0 "$app" 2>/dev/null || return 0; sleep 0.1; done
  ! kill -0 "$app" 2>/dev/null
}
