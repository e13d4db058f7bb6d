#!/bin/sh
# The game in a window (SDL's offscreen driver) against a real pocketpool-door
# with the welcome notice in every language and the gift: the last frame of a
# Russian player shows the Russian notice picture,
# and the server has the gift marked taken.
# usage: window_notice.sh POCKETPOOL_DOOR POCKETPOOL SOURCE_ROOT
set -eu
door=$1 game=$2 root=$3
dir=$(mktemp -d)
pid=""
trap '[ -z "$pid" ] || { kill "$pid" 2>/dev/null; wait "$pid" 2>/dev/null; }; rm -rf "$dir"' EXIT

/usr/bin/python3 "$root/server/door/welcome/make_welcome.py" "$dir/welcome"
# A picture for every string table, each the notice of its language, as scripts/serve seeds them.
tables=$(grep -c '^[a-z_]* *raw/string_' "$root/assets/text/languages.txt")
pictures=$(ls "$dir/welcome" | grep -c '^welcome-.*\.png$')
[ "$pictures" -eq "$tables" ] || { echo "$pictures welcome pictures for $tables string tables"; exit 1; }
for picture in "$dir"/welcome/welcome-*.png; do
  lang=${picture##*/welcome-}
  "$door" notice-set --data "$dir/door" --lang "${lang%.png}" --picture "$picture" >/dev/null
done
"$door" gift-welcome --data "$dir/door" --gift '{"heart": 5}'
"$door" serve --data "$dir/door" --port 0 --port-file "$dir/port" >/dev/null &
pid=$!
for _ in $(seq 1 200); do [ -s "$dir/port" ] && break; sleep 0.05; done
port=$(cat "$dir/port")

# A Russian player gets the Russian picture, not the English one.
"$game" --fixed-step --frames 300 --screenshot "$dir/shot.png" --data-dir "$dir/game" --lang ru \
        --door "http://127.0.0.1:$port"
ls "$dir/game" | grep -q '^notice-ru-' || { echo "no Russian notice picture fetched: $(ls "$dir/game")"; exit 1; }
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
