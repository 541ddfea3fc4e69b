# vivivi_test(name SOURCES a.cpp b.cpp LIBS lib1 lib2 [DEFINITIONS ...]
#             [LOCK resource...] [THREADED]): one GoogleTest binary, each
# case registered with ctest. Tests that name the same LOCK never run at the
# same time (the MIDI port tests share "jack_midi_ports"; every test that
# shows windows on the shared display, moves its pointer or reads its screen
# shares "x_display"). THREADED marks a binary whose code under test runs
# threads: its cases get the label "threaded" and the target joins
# threaded_tests, so that a ThreadSanitizer build builds and runs just those
# (tools/run-tests.sh). REPEATED also runs the binary whole, twice over
# (--gtest_repeat=2), as one more test "<name>.whole_repeated" labelled
# whole_repeated: a case that leans on what the case before it left, or on
# running alone in its process, fails there (ctest runs each case alone).
# A test without the MIDI port lock that makes the editor still lists its
# MIDI ports: it is pointed at a JACK server that does not exist, so that it
# finds none at once and leaves the shared server to the port tests (slow
# sanitized clients opening and closing there stall every client of it).
set(VIVIVI_NO_PORTS_ENVIRONMENT "JACK_DEFAULT_SERVER=vivivi-tests-without-ports")
find_package(GTest REQUIRED)
include(GoogleTest)

set(VIVIVI_THREADED_LABEL threaded)

# Adds target to the targets that threaded_tests builds.
function(vivivi_threaded target)
  set_property(GLOBAL APPEND PROPERTY VIVIVI_THREADED_TARGETS ${target})
endfunction()

function(vivivi_test name)
  cmake_parse_arguments(T "THREADED;REPEATED" "" "SOURCES;LIBS;DEFINITIONS;LOCK" ${ARGN})
  add_executable(${name} ${T_SOURCES})
  vivivi_warnings(${name})
  target_link_libraries(${name} PRIVATE ${T_LIBS} GTest::gtest GTest::gmock GTest::gtest_main Threads::Threads)
  if(T_DEFINITIONS)
    target_compile_definitions(${name} PRIVATE ${T_DEFINITIONS})
  endif()
  set(properties TIMEOUT 300)
  if(NOT "jack_midi_ports" IN_LIST T_LOCK)
    list(APPEND properties ENVIRONMENT ${VIVIVI_NO_PORTS_ENVIRONMENT})
  endif()
  if(T_THREADED)
    list(APPEND properties LABELS ${VIVIVI_THREADED_LABEL})
    vivivi_threaded(${name})
  endif()
  gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60 PROPERTIES ${properties})
  if(T_REPEATED)
    add_test(NAME ${name}.whole_repeated COMMAND ${name} --gtest_repeat=2 --gtest_also_run_disabled_tests
             WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR})
    set(repeated_properties TIMEOUT 300 LABELS whole_repeated)
    if(NOT "jack_midi_ports" IN_LIST T_LOCK)
      list(APPEND repeated_properties ENVIRONMENT ${VIVIVI_NO_PORTS_ENVIRONMENT})
    endif()
    set_tests_properties(${name}.whole_repeated PROPERTIES ${repeated_properties})
    if(T_LOCK)
      set_tests_properties(${name}.whole_repeated PROPERTIES RESOURCE_LOCK "${T_LOCK}")
    endif()
  endif()
  if(T_LOCK)
    # The discovery would flatten a list of locks into its other
    # properties: the cases it found take theirs from a script run after it.
    set(locks_script "${CMAKE_CURRENT_BINARY_DIR}/${name}_locks.cmake")
    file(WRITE "${locks_script}"
         "foreach(test IN LISTS ${name}_TESTS)\n"
         "  set_tests_properties(\"\${test}\" PROPERTIES RESOURCE_LOCK \"${T_LOCK}\")\n"
         "endforeach()\n")
    set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES "${locks_script}")
  endif()
endfunction()
