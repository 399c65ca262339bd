# Writes the read-me in code page 932 with CR LF line ends.
#   cmake -DIN=... -DOUT=... -DVERSION=... -P Readme.cmake
file(READ "${IN}" text)
string(REPLACE "@PROJECT_VERSION@" "${VERSION}" text "${text}")
string(REPLACE "\n" "\r\n" text "${text}")
file(WRITE "${OUT}.utf8" "${text}")
execute_process(COMMAND iconv -f UTF-8 -t CP932 INPUT_FILE "${OUT}.utf8" OUTPUT_FILE "${OUT}"
                RESULT_VARIABLE failed)
file(REMOVE "${OUT}.utf8")
if(failed)
  file(REMOVE "${OUT}")
  message(FATAL_ERROR "iconv could not write ${OUT} in code page 932")
endif()
