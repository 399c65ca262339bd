#!/bin/sh
# The generated wine-lane wrapper hands the lane script its prefix, display
# file and arguments unchanged, from a checkout whose path holds what sh
# would otherwise expand or split: spaces, quotes, $, backticks.
#   wine_run_cases.sh CMAKE WINERUN_CMAKE
set -u
cmake=$1 generator=$2
work=$(mktemp -d) || exit 1
trap 'rm -rf "$work"' EXIT
fail=0
# shellcheck disable=SC2016
for name in 'two  words' 'it'\''s' 'say "hi"' 'cost $HOME ${x}' 'run `id`' '$(id) * ?'; do
  checkout=$work/$name
  mkdir -p "$checkout/cmake"
  # A stand-in lane script that shows what it was given.
  cat > "$checkout/cmake/wine-lane.sh" <<'SH'
#!/bin/sh
printf '%s\n' "$WIDGET_LANE" "$WINEPREFIX" "$WIDGET_GRAPHICS" "$WIDGET_XDISPLAY_FILE" "$0" "$@"
SH
  chmod +x "$checkout/cmake/wine-lane.sh"
  "$cmake" -DOUTPUT="$checkout/build/wine-lane-x11" -DLANE=i686 -DPREFIX="$checkout/build/wineprefix" \
    -DGRAPHICS=x11 -DDISPLAY_FILE="$checkout/build/xorg/display" -DSOURCE_DIR="$checkout" -P "$generator" \
    || { echo "FAIL: [$name]: cmake could not write the wrapper"; fail=1; continue; }
  "$checkout/build/wine-lane-x11" run 'C:\a b.txt' '$1' > "$work/got" 2>&1
  printf '%s\n' i686 "$checkout/build/wineprefix" x11 "$checkout/build/xorg/display" \
    "$checkout/cmake/wine-lane.sh" run 'C:\a b.txt' '$1' > "$work/want"
  if ! cmp -s "$work/got" "$work/want"; then
    echo "FAIL: checkout at [$name]: the lane script got:"; cat "$work/got"; echo "expected:"; cat "$work/want"
    fail=1
  fi
done
[ $fail -ne 0 ] || echo "ok: every checkout path"
exit $fail
