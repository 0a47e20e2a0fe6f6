# Read by CPack before it builds the Debian packages (CPACK_PROJECT_CONFIG_FILE). Expects
# ZWIL_ENGINE_FILE, the engine library in the build tree.
if(NOT CPACK_GENERATOR STREQUAL "DEB")
  return()
endif()

# dpkg-shlibdeps finds the engine, which the programs link, in the build tree; the package
# libzwilscan1 states what it provides, and zwil depends on it by name.
get_filename_component(_zwil_engine_dir "${ZWIL_ENGINE_FILE}" DIRECTORY)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS_PRIVATE_DIRS "${_zwil_engine_dir}")

# The libraries the engine itself links, for the Depends of libzwilscan1. dpkg-shlibdeps wants
# a debian/control in its working directory.
string(RANDOM LENGTH 12 _zwil_key)
set(_zwil_work "${CPACK_PACKAGE_DIRECTORY}/_zwil_shlibdeps_${_zwil_key}")
file(WRITE "${_zwil_work}/debian/control" "")
execute_process(
  COMMAND dpkg-shlibdeps -O "${ZWIL_ENGINE_FILE}"
  WORKING_DIRECTORY "${_zwil_work}"
  OUTPUT_VARIABLE _zwil_substvars
  ERROR_VARIABLE _zwil_error
  RESULT_VARIABLE _zwil_result
  OUTPUT_STRIP_TRAILING_WHITESPACE)
file(REMOVE_RECURSE "${_zwil_work}")
if(NOT _zwil_result EQUAL 0 OR NOT _zwil_substvars MATCHES "^shlibs:Depends=(.+)$")
  message(FATAL_ERROR "dpkg-shlibdeps could not tell what ${ZWIL_ENGINE_FILE} needs "
                      "(${_zwil_result}): ${_zwil_error}${_zwil_substvars}")
endif()
set(CPACK_DEBIAN_LIBRARY_PACKAGE_DEPENDS "${CMAKE_MATCH_1}")
