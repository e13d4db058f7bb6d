#!/bin/sh
# The game in a window (SDL's offscreen driver) against a real pocketpool-door
# with the welcome notice and gift: the last frame shows the notice picture,
# and the server has the gift marked taken.
# usage: window_notice.sh POCKETPOOL_DOOR POCKETPOOL SOURCE_ROOT
set -eu
door=$1 game=$2 root=$3
dir=$(mktemp -d)
pid=""
trap '[ -z "$pid" ] || { kill "$pid" 2>/dev/null; wait "$pid" 2>/dev/null; }; rm -rf "$dir"' EXIT

/usr/bin/python3 "$root/server/door/welcome/make_welcome.py" "$dir/welcome"
"$door" notice-set --data "$dir/door" --lang en --picture "$dir/welcome/welcome-en.png" >/dev/null
"$door" gift-welcome --data "$dir/door" --gift '{"heart": 5}'
"$door" serve --data "$dir/door" --port 0 --port-file "$dir/port" >/dev/null &
pid=$!
for _ in $(seq 1 200); do [ -s "$dir/port" ] && break; sleep 0.05; done
port=$(cat "$dir/port")

"$game" --fixed-step --frames 300 --screenshot "$dir/shot.png" --data-dir "$dir/game" --lang en \
        --door "http://127.0.0.1:$port"
# The picture's green felt where the title shows blue: inside the notice, above its button.
/usr/bin/python3 - "$dir/shot.png" <<'PY'
import sys
import cairo
shot = cairo.ImageSurface.create_from_png(sys.argv[1])
data, stride = shot.get_data(), shot.get_stride()
for x, y in ((60, 600), (400, 620), (70, 90)):
    b, g, r = data[y * stride + x * 4], data[y * stride + x * 4 + 1], data[y * stride + x * 4 + 2]
    if not (g > r + 25 and g > b + 10):
        sys.exit(f"no notice picture at ({x}, {y}): rgb {r} {g} {b}")
PY
"$door" gift-list --data "$dir/door" | grep -q "	taken	" || { echo "the gift was not taken"; exit 1; }
echo "notice picture shown, gift taken"
