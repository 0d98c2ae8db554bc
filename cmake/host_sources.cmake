# Sources that belong to one kind of host are named by suffix, as ninja does: *_posix.cc
# (and *_posix_test.cc) are built on POSIX hosts only, *_win32.cc (*_win32_test.cc) on
# Windows only. Included after the source lists are globbed and before they are used.
if(WIN32)
  set(vortalux_other_host posix)
else()
  set(vortalux_other_host win32)
endif()
foreach(sub IN LISTS VORTALUX_SUBSYSTEMS ITEMS testing)
  list(FILTER ${sub}_sources EXCLUDE REGEX "_${vortalux_other_host}\\.cc$")
endforeach()

# Tests that drive the program through POSIX interfaces (fork, pipes, file modes, a
# terminal) are left out of the Windows test programs; tools/wine_tests.sh checks the
# whole program under Wine instead. Also used for the whole-program tests in tests/.
function(vortalux_host_tests list_var)
  set(tests ${${list_var}})
  list(FILTER tests EXCLUDE REGEX "_${vortalux_other_host}_test\\.cc$")
  if(WIN32)
    foreach(test IN LISTS tests)
      file(STRINGS ${test} posix_includes
           REGEX "^#include <(unistd|fcntl|dirent|poll|spawn|termios|pthread|sys/[a-z_]+)\\.h>")
      if(posix_includes)
        list(REMOVE_ITEM tests ${test})
        file(RELATIVE_PATH rel ${PROJECT_SOURCE_DIR} ${test})
        message(STATUS "POSIX-only, not in the Windows tests: ${rel}")
      endif()
    endforeach()
  endif()
  set(${list_var} ${tests} PARENT_SCOPE)
endfunction()
foreach(sub IN LISTS VORTALUX_SUBSYSTEMS ITEMS testing)
  vortalux_host_tests(${sub}_tests)
endforeach()

if(WIN32)
  # GoogleTest for the target, built from Debian's googletest sources: find_package(GTest)
  # finds it through the config file in cmake/gtest-win32.
  set(GTest_DIR ${CMAKE_CURRENT_LIST_DIR}/gtest-win32 CACHE PATH "GoogleTest for the Windows build" FORCE)
  # The tests are listed when CTest runs them (under the emulator), not after each build.
  set(CMAKE_GTEST_DISCOVER_TESTS_DISCOVERY_MODE PRE_TEST)
endif()
