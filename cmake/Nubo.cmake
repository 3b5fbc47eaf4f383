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
  target_precompile_headers(${name} PRIVATE
    <QtCore/QString> <QtCore/QList> <QtCore/QHash> <QtCore/QObject>
    <QtCore/QJsonObject> <QtCore/QJsonArray> <QtCore/QJsonDocument> <QtCore/QUuid>)
endfunction()

# Test programs, one per folder and kind:
#   *Test.cpp        -> "unit", a core application, no display
#   *WidgetTest.cpp  -> "widget", offscreen platform
#   *E2ETest.cpp     -> "e2e", NUBO_E2E_SHARDS CTest tests per program, each
#                       running its share of the cases under one Xvfb + openbox
#                       + D-Bus session with an unlocked keyring
#                       (tests/support/with-desktop.sh); each case gets fresh
#                       folders and keyring (tests/support/FreshTestFolders.h)
#                       and a failure names its case in the output
set(NUBO_E2E_SHARDS 5 CACHE STRING "Desktops (and CTest tests) per end-to-end test program")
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
    target_include_directories(${target} PRIVATE ${PROJECT_SOURCE_DIR}/tests)
    target_link_libraries(${target} PRIVATE ${ARG_LINKS} GTest::gtest GTest::gmock Qt6::Test)
    target_compile_definitions(${target} PRIVATE NUBO_SOURCE_DIR="${PROJECT_SOURCE_DIR}"
                                                 NUBO_BINARY_DIR="${PROJECT_BINARY_DIR}")
    # The web engine frees some of its own objects with a mismatched delete.
    set(env "LANG=C.UTF-8;TZ=UTC;ASAN_OPTIONS=detect_leaks=0:new_delete_type_mismatch=0")
    set(timeout 60)
    if(kind STREQUAL "widget")
      list(APPEND env "QT_QPA_PLATFORM=offscreen")
      target_compile_definitions(${target} PRIVATE NUBO_TEST_GUI)
      target_link_libraries(${target} PRIVATE Qt6::Widgets)
    elseif(kind STREQUAL "e2e")
      list(APPEND env "QT_QPA_PLATFORM=xcb")
      target_compile_definitions(${target} PRIVATE NUBO_TEST_GUI NUBO_TEST_E2E)
      target_link_libraries(${target} PRIVATE Qt6::Widgets)
      # One desktop per shard of the program, not per case; the shards (gtest
      # splits the cases among them) keep the program's cases running side by side.
      foreach(shard RANGE 1 ${NUBO_E2E_SHARDS})
        math(EXPR index "${shard} - 1")
        add_test(NAME ${target}/${shard}of${NUBO_E2E_SHARDS}
                 COMMAND ${PROJECT_SOURCE_DIR}/tests/support/with-desktop.sh env ${env}
                         GTEST_TOTAL_SHARDS=${NUBO_E2E_SHARDS} GTEST_SHARD_INDEX=${index} $<TARGET_FILE:${target}>)
        set_tests_properties(${target}/${shard}of${NUBO_E2E_SHARDS} PROPERTIES LABELS ${kind} TIMEOUT 600)
      endforeach()
      continue()
    endif()
    # The environment goes through `env`: gtest_discover_tests flattens a list
    # given as ENVIRONMENT, so only its first entry would reach the test, and
    # discovery itself would run without any of it.
    set_target_properties(${target} PROPERTIES CROSSCOMPILING_EMULATOR "env;${env}")
    gtest_discover_tests(${target}
      DISCOVERY_MODE PRE_TEST
      DISCOVERY_TIMEOUT 120
      PROPERTIES LABELS ${kind} TIMEOUT ${timeout})
  endforeach()
endfunction()
