# Sourced by the scripts that run tests in a prefix of their own.

# copy_lane_prefix LANE_PREFIX PREFIX: a copy of the lane's prefix, made again
# when the lane's prefix was set up anew since.
copy_lane_prefix() {
  if ! cmp -s "$1/.lane-ready" "$2/.lane-ready"; then
    rm -rf "$2"
    cp -a "$1" "$2"
  fi
}
