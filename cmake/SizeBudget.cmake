# Stops the build when a shipped file is larger than its budget, and says
# how large each one is.
#   cmake -DFILE=... -DBUDGET=bytes -P SizeBudget.cmake
file(SIZE "${FILE}" size)
get_filename_component(name "${FILE}" NAME)
if(size GREATER BUDGET)
  file(REMOVE "${FILE}")
  message(FATAL_ERROR "${name} is ${size} bytes, over its budget of ${BUDGET} bytes: it was removed")
endif()
message(STATUS "${name}: ${size} bytes (budget ${BUDGET})")
