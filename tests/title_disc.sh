# shellcheck shell=bash
# Sourced by the scripts that run the installer: the title's disc and the
# Startup folder of Japanese Windows, on the Unix side of a Wine prefix.

# Start Menu, Programs and Startup, in half-width katakana (UTF-8).
title_start_menu=$'\xef\xbd\xbd\xef\xbe\x80\xef\xbd\xb0\xef\xbe\x84 \xef\xbe\x92\xef\xbe\x86\xef\xbd\xad\xef\xbd\xb0'
title_programs=$'\xef\xbe\x8c\xef\xbe\x9f\xef\xbe\x9b\xef\xbd\xb8\xef\xbe\x9e\xef\xbe\x97\xef\xbe\x91'
title_startup_name=$'\xef\xbd\xbd\xef\xbe\x80\xef\xbd\xb0\xef\xbe\x84\xef\xbd\xb1\xef\xbd\xaf\xef\xbe\x8c\xef\xbe\x9f'

# The six files the installer copies, as they lie on the disc and below the
# Windows directory.
title_files=(tollek/tollek.ini tollek/tollek.exe tollek/xtras/Quenlo.x32 tollek/xtras/Ferrit.x32
             tollek/brenwick.dir tollek/Yantor.dll)

# startup_folder WINDOWS_DIR: the Startup folder below a Windows directory.
startup_folder() { printf '%s/%s/%s/%s' "$1" "$title_start_menu" "$title_programs" "$title_startup_name"; }

# make_title_disc DIR ENTRY: the six files, each holding its own name, and an
# information file that names ENTRY in the Startup folder.
make_title_disc() {
  local dir=$1 entry=$2 f
  mkdir -p "$dir/tollek/xtras" "$dir/MOVIES"
  for f in "${title_files[@]}"; do echo "contents of $f" > "$dir/$f"; done
  printf '[install]\r\nSHOCKWAVE=%s\r\n' "$entry" > "$dir/tollek/ORLinfo.ini"
}
