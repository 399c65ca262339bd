# Writes SHA256SUMS in DIR for FILES (names within DIR), in the format that
# `sha256sum -c` reads, with CR LF line ends so that Notepad shows its lines.
#   cmake -DDIR=... -DFILES="a;b" -P Sha256Sums.cmake
set(sums "")
foreach(name IN LISTS FILES)
  file(SHA256 "${DIR}/${name}" hash)
  string(APPEND sums "${hash}  ${name}\r\n")
endforeach()
file(WRITE "${DIR}/SHA256SUMS" "${sums}")
