#!/usr/bin/env bash
# Two game windows on one machine, as two terminals running scripts/run would
# start them, on a virtual display a script can click: for trying the online
# flow by hand (ONLINE in both, a game, the rematch, leaving) and taking
# pictures of both windows at each step.
#
#   tools/handplay/two_windows.sh start [game flags for window A] [-- flags for B]
#   tools/handplay/two_windows.sh click A|B X Y            a tap at design point (X, Y)
#   tools/handplay/two_windows.sh drag A|B X1 Y1 X2 Y2     press, move, release
#   tools/handplay/two_windows.sh shot FILE.png            both windows side by side
#   tools/handplay/two_windows.sh stop                     games, servers, display
#
# Design points: 480 x 800, origin lower left, as in the code. Window A is the
# one started first (left), B the second (right); B finds the server stack A's
# scripts/run started, and takes its own data folder (pocketpool-2).
# Everything lives under $HANDPLAY_DIR (default /tmp/pocketpool-handplay):
# the servers' and games' data (XDG_DATA_HOME), the display, each window's
# stderr (a.log, b.log). As root the run gets a network namespace of its own,
# so its servers' fixed ports meet nobody else's; otherwise it shares the
# machine's loopback and needs those ports free.
# Needs Xvfb, xdotool, xwd (x11-apps), ImageMagick's convert, tmux.
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
dir=${HANDPLAY_DIR:-/tmp/pocketpool-handplay}
display=${HANDPLAY_DISPLAY:-:87}
netns=pocketpool-handplay
tmux_socket=pocketpool-handplay
export DISPLAY=$display

need() {
  local tool
  for tool in Xvfb xdotool xwd "$(convert_tool)" tmux; do
    command -v "$tool" >/dev/null || { echo "two_windows.sh: $tool is missing (apt-get install xvfb xdotool x11-apps imagemagick tmux)" >&2; exit 1; }
  done
}

# Debian's ImageMagick 6 name first: a plain "convert" may be another program.
convert_tool() { command -v convert-im6.q16 || command -v convert || echo convert; }

# in_ns COMMAND...: inside the run's network namespace when there is one.
in_ns() {
  if [ -f "$dir/netns" ]; then ip netns exec "$netns" "$@"; else "$@"; fi
}

# window A|B: the X window of the older (A) or newer (B) game.
window() {
  local n=1
  [ "$1" = B ] && n=2
  for w in $(xdotool search --name '^pocketpool$'); do echo "$(xdotool getwindowpid "$w") $w"; done |
    sort -n | sed -n "${n}p" | cut -d' ' -f2
}

origin_x() { [ "$1" = A ] && echo 5 || echo 510; }

start() {
  need
  local a_args=() b_args=() side=a
  for arg in "$@"; do
    if [ "$arg" = -- ]; then side=b; continue; fi
    if [ $side = a ]; then a_args+=("$arg"); else b_args+=("$arg"); fi
  done
  mkdir -p "$dir/xdg"
  if [ "$(id -u)" = 0 ] && ip netns add "$netns" 2>/dev/null; then
    ip netns exec "$netns" ip link set lo up
    touch "$dir/netns"
  fi
  # Started directly (not through in_ns, a function, which would fork a
  # shell) so that $! is the display's own pid: ip netns exec runs it in place.
  local xvfb=(Xvfb "$display" -screen 0 1000x860x24 -nolisten tcp)
  if [ -f "$dir/netns" ]; then
    ip netns exec "$netns" "${xvfb[@]}" >"$dir/xvfb.log" 2>&1 &
  else
    "${xvfb[@]}" >"$dir/xvfb.log" 2>&1 &
  fi
  echo $! >"$dir/xvfb.pid"
  sleep 1
  local env="export XDG_DATA_HOME='$dir/xdg' DISPLAY='$display' SDL_AUDIODRIVER=dummy; cd '$root'"
  in_ns tmux -L "$tmux_socket" new-session -d -s play -x 200 -y 50 \
    "$env; scripts/run ${a_args[*]:-} 2>&1 | tee '$dir/a.log'; sleep 3600"
  # The second terminal starts once the first one's stack answers.
  sleep 12
  in_ns tmux -L "$tmux_socket" new-window -t play \
    "$env; scripts/run ${b_args[*]:-} 2>&1 | tee '$dir/b.log'; sleep 3600"
  for _ in $(seq 1 60); do
    [ -n "$(window B)" ] && break
    sleep 1
  done
  xdotool windowmove "$(window A)" 5 30
  xdotool windowmove "$(window B)" 510 30
  echo "two windows on $display; logs in $dir (tmux -L $tmux_socket attach to see the terminals)"
}

click() {
  local x=$(( $(origin_x "$1") + $2 )) y=$(( 830 - $3 ))
  xdotool mousemove "$x" "$y" mousedown 1 sleep 0.08 mouseup 1
}

drag() {
  local ox n=12 i
  ox=$(origin_x "$1")
  xdotool mousemove $((ox + $2)) $((830 - $3)) mousedown 1
  for i in $(seq 1 $n); do
    xdotool mousemove $((ox + $2 + ($4 - $2) * i / n)) $((830 - ($3 + ($5 - $3) * i / n))) sleep 0.03
  done
  xdotool sleep 0.1 mouseup 1
}

shot() {
  xwd -root -silent | "$(convert_tool)" xwd:- -crop 1000x830+0+25 "$1"
}

stop() {
  local p
  in_ns tmux -L "$tmux_socket" kill-server 2>/dev/null || true
  XDG_DATA_HOME="$dir/xdg" in_ns "$root/scripts/serve" --stop || true
  if [ -f "$dir/xvfb.pid" ]; then
    p=$(cat "$dir/xvfb.pid")
    kill "$p" 2>/dev/null || true
    rm -f "$dir/xvfb.pid"
  fi
  if [ -f "$dir/netns" ]; then
    ip netns delete "$netns" 2>/dev/null || true
    rm -f "$dir/netns"
  fi
}

usage() { sed -n '2,21p' "$0" | sed 's/^# \{0,1\}//'; }

case "${1:-}" in
  start) shift; start "$@" ;;
  click) [ $# -eq 4 ] || { echo "usage: click A|B X Y" >&2; exit 2; }; click "$2" "$3" "$4" ;;
  drag) [ $# -eq 6 ] || { echo "usage: drag A|B X1 Y1 X2 Y2" >&2; exit 2; }; drag "$2" "$3" "$4" "$5" "$6" ;;
  shot) [ $# -eq 2 ] || { echo "usage: shot FILE.png" >&2; exit 2; }; shot "$2" ;;
  stop) stop ;;
  -h|--help) usage ;;
  *) usage >&2; exit 2 ;;
esac
