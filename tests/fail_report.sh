# Sourced first by the lane's test scripts: a command that fails under set -e
# ends the script silently (Wine prints nothing with WINEDEBUG=-all), so say
# which one, where, and its exit code. A Windows program's exit code arrives
# cut to its low byte: 5 from 0xC0000005, an access violation.
set -E
trap 'report_failure $? "$BASH_COMMAND" "${BASH_SOURCE[0]##*/}" "$LINENO"' ERR
report_failure() {
  echo "${3}:${4}: '${2}' failed with exit code ${1}" >&2
}
