# The docs' picture agrees with its source: it names the source's SHA-256 as the source is now,
# and it holds the nodes, edges and words that dot makes of the source now. Where they are is not
# compared: dot lays them out by the fonts a machine has. Usage:
#   cmake -DDOT=dot -DSOURCE=docs/how-it-works.dot -DPICTURE=docs/how-it-works.svg
#         -P tests/picture_check.cmake
file(SHA256 "${SOURCE}" sum)
file(READ "${PICTURE}" picture)
if(NOT picture MATCHES "<!-- made from [^ ]+, sha256 ([0-9a-f]+) -->")
  message(FATAL_ERROR "${PICTURE} names no source it was made from: run scripts/pictures.sh")
endif()
if(NOT CMAKE_MATCH_1 STREQUAL sum)
  message(FATAL_ERROR "${PICTURE} was made from another ${SOURCE} than this one: run scripts/pictures.sh")
endif()

execute_process(COMMAND "${DOT}" -Tsvg "${SOURCE}" OUTPUT_VARIABLE made RESULT_VARIABLE failed
                ERROR_VARIABLE said)
if(failed)
  message(FATAL_ERROR "dot cannot make a picture of ${SOURCE}: ${said}")
endif()

# The titles of the nodes and edges and the words written, in order.
function(contents svg out)
  string(REPLACE ";" "," svg "${svg}")
  string(REGEX MATCHALL "<title>[^<]*</title>|<text[^>]*>[^<]*</text>" items "${svg}")
  set(result "")
  foreach(item ${items})
    string(REGEX REPLACE "<[^>]*>" "" item "${item}")
    list(APPEND result "${item}")
  endforeach()
  set(${out} "${result}" PARENT_SCOPE)
endfunction()
contents("${picture}" shown)
contents("${made}" wanted)
if(NOT shown STREQUAL wanted)
  message(FATAL_ERROR "${PICTURE} does not show what ${SOURCE} says:\n  shown: ${shown}\n  said:  ${wanted}")
endif()
list(LENGTH shown count)
message(STATUS "${PICTURE}: made from ${SOURCE} as it is (${count} titles and words)")
