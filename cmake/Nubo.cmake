# Precompiled headers: a compiled header is large (about 200 MB in the
# sanitizer build), so every library shares one and every test program another
# instead of one each. Only headers whose meaning does not depend on the
# target's Qt modules (QT_GUI_LIB, QT_WIDGETS_LIB...) belong here, or the
# compiler would refuse the shared header for some targets.
set(NUBO_PCH_CORE
    <QtCore/QString> <QtCore/QList> <QtCore/QHash> <QtCore/QObject>
    <QtCore/QJsonObject> <QtCore/QJsonArray> <QtCore/QJsonDocument> <QtCore/QUuid>)
file(CONFIGURE OUTPUT ${CMAKE_BINARY_DIR}/nubo_pch.cpp CONTENT "")
function(nubo_pch name)
  cmake_parse_arguments(ARG "" "" "LINKS;HEADERS" ${ARGN})
  add_library(${name} OBJECT ${CMAKE_BINARY_DIR}/nubo_pch.cpp)
  target_link_libraries(${name} PRIVATE ${ARG_LINKS})
  target_precompile_headers(${name} PRIVATE ${ARG_HEADERS} ${NUBO_PCH_CORE})
endfunction()

# The calling folder's own sources are compiled without AddressSanitizer
# instrumentation; the libraries they link keep it (the link still names the
# sanitizers, so their runtimes come along).
function(nubo_uninstrumented_sources)
  if(NUBO_SANITIZE)
    get_directory_property(options COMPILE_OPTIONS)
    list(REMOVE_ITEM options -fsanitize=address,undefined)
    set_directory_properties(PROPERTIES COMPILE_OPTIONS "${options}")
  endif()
  # The race detector keeps its instrumentation: it must see the test body's
  # own accesses (a list it shares with a worker, the reference it drops),
  # or it takes them for races. Only the optimisation goes, for build time.
  if(NUBO_TSAN)
    get_directory_property(options COMPILE_OPTIONS)
    list(REMOVE_ITEM options -O1)
    set_directory_properties(PROPERTIES COMPILE_OPTIONS "${options}")
  endif()
endfunction()

# One static library per source folder; every .cpp of the folder belongs to it,
# so adding a file never means editing a list.
function(nubo_library name dir)
  cmake_parse_arguments(ARG "" "" "LINKS" ${ARGN})
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS
       ${CMAKE_CURRENT_SOURCE_DIR}/${dir}/*.cpp
       ${CMAKE_CURRENT_SOURCE_DIR}/${dir}/*.h
       ${CMAKE_CURRENT_SOURCE_DIR}/${dir}/*.qrc)
  add_library(${name} STATIC ${sources})
  # A header that appears after the first configure is only seen by moc when
  # its scan runs again: every (re)configure forces that scan.
  file(REMOVE ${CMAKE_CURRENT_BINARY_DIR}/${name}_autogen/timestamp)
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR}/src)
  target_link_libraries(${name} PUBLIC ${ARG_LINKS})
  target_precompile_headers(${name} REUSE_FROM nubo_pch_src)
endfunction()

# Test programs, one per folder and kind:
#   *Test.cpp        -> "unit", a core application, no display
#   *WidgetTest.cpp  -> "widget", offscreen platform
#   *E2ETest.cpp     -> "e2e", each case a CTest test of its own on a private
#                       desktop (tests/support/with-desktop.sh: Xvfb + openbox
#                       + D-Bus session with an unlocked keyring), so a stuck
#                       case fails alone, by name, at its own deadline, and
#                       CTest spreads the cases over the cores; each case also
#                       gets fresh folders and keyring (tests/support/FreshTestFolders.h)
# Deadlines inside the tests scale with NUBO_TEST_TIME_SCALE (tests/support/TestTime.h);
# these limits only end a test that hangs.
set(NUBO_TEST_TIMEOUT 300 CACHE STRING "Seconds before CTest ends a hanging unit test")
# The widget walks (every section at every size, every control pressed) run
# whole windows in child runs and share the machine with the rest of the suite.
set(NUBO_WIDGET_TEST_TIMEOUT 900 CACHE STRING "Seconds before CTest ends a hanging widget test")
set(NUBO_E2E_TEST_TIMEOUT 900 CACHE STRING "Seconds before CTest ends a hanging end-to-end case")
# The race detector's settings for every test program: the suppressions hold
# only races inside libraries built without the detector (see the file);
# add log_path=<prefix> through NUBO_TSAN_EXTRA_OPTIONS to gather the reports.
set(NUBO_TSAN_EXTRA_OPTIONS "" CACHE STRING "More ThreadSanitizer options for the tests, separated by colons")
set(NUBO_TSAN_OPTIONS "halt_on_error=0:second_deadlock_stack=1:report_signal_unsafe=0:history_size=7:suppressions=${PROJECT_SOURCE_DIR}/tests/support/tsan.supp")
if(NUBO_TSAN_EXTRA_OPTIONS)
  string(APPEND NUBO_TSAN_OPTIONS ":${NUBO_TSAN_EXTRA_OPTIONS}")
endif()
function(nubo_tests dir)
  cmake_parse_arguments(ARG "" "" "LINKS" ${ARGN})
  string(REPLACE "/" "_" stem ${dir})
  set(base ${CMAKE_CURRENT_SOURCE_DIR}/${dir})
  file(GLOB all CONFIGURE_DEPENDS ${base}/*Test.cpp)
  file(GLOB widget CONFIGURE_DEPENDS ${base}/*WidgetTest.cpp)
  file(GLOB e2e CONFIGURE_DEPENDS ${base}/*E2ETest.cpp)
  file(GLOB helpers CONFIGURE_DEPENDS ${base}/support/*.cpp ${base}/support/*.h)
  set(unit ${all})
  foreach(other ${widget} ${e2e})
    list(REMOVE_ITEM unit ${other})
  endforeach()
  foreach(kind unit widget e2e)
    if(NOT ${kind})
      continue()
    endif()
    set(target nubo_${stem}_${kind}_tests)
    add_executable(${target} ${${kind}} ${helpers} ${PROJECT_SOURCE_DIR}/tests/support/TestMain.cpp)
    # Most of a test source's compile time is the same Qt, GoogleTest and
    # application headers: eight sources to a unit read them once.
    set_target_properties(${target} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE 8)
    target_include_directories(${target} PRIVATE ${PROJECT_SOURCE_DIR}/tests)
    target_link_libraries(${target} PRIVATE ${ARG_LINKS} GTest::gtest GTest::gmock Qt6::Test)
    target_precompile_headers(${target} REUSE_FROM nubo_pch_tests)
    # The web engine frees some of its own objects with a mismatched delete.
    set(env "LANG=C.UTF-8;TZ=UTC;ASAN_OPTIONS=detect_leaks=0:new_delete_type_mismatch=0")
    if(NUBO_TSAN)
      list(APPEND env "TSAN_OPTIONS=${NUBO_TSAN_OPTIONS}")
    endif()
    set(timeout ${NUBO_TEST_TIMEOUT})
    set(launcher "")
    if(kind STREQUAL "widget")
      set(timeout ${NUBO_WIDGET_TEST_TIMEOUT})
      list(APPEND env "QT_QPA_PLATFORM=offscreen")
      target_compile_definitions(${target} PRIVATE NUBO_TEST_GUI)
      target_link_libraries(${target} PRIVATE Qt6::Widgets nubo_ui)
    elseif(kind STREQUAL "e2e")
      list(APPEND env "QT_QPA_PLATFORM=xcb")
      set(launcher ${PROJECT_SOURCE_DIR}/tests/support/with-desktop.sh)
      set(timeout ${NUBO_E2E_TEST_TIMEOUT})
      target_compile_definitions(${target} PRIVATE NUBO_TEST_GUI NUBO_TEST_E2E)
      target_link_libraries(${target} PRIVATE Qt6::Widgets nubo_ui)
    endif()
    # The environment goes through `env`: gtest_discover_tests flattens a list
    # given as ENVIRONMENT, so only its first entry would reach the test, and
    # discovery itself would run without any of it.
    set(emulator ${launcher} env ${env})
    set_target_properties(${target} PROPERTIES CROSSCOMPILING_EMULATOR "${emulator}")
    gtest_discover_tests(${target}
      DISCOVERY_MODE PRE_TEST
      DISCOVERY_TIMEOUT 300
      PROPERTIES LABELS ${kind} TIMEOUT ${timeout})
  endforeach()
endfunction()
