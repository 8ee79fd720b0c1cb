# The browser build: kxtutor as WebAssembly (emscripten, Debian's package),
# with no SDL and no libpng, the run-time data of a native build preloaded,
# and the page beside it. scripts/web.sh configures it; KX_NATIVE_DATA names
# the folder whose generated data (fonts, logo, help, recordings, species,
# example documents) is packed into kxtutor.data. With KX_TESTS the engine's
# unit tests are built too, to run under node.
set(KX_NATIVE_DATA "" CACHE PATH "folder of the run-time data a native build generated")
if(NOT IS_DIRECTORY "${KX_NATIVE_DATA}")
  message(FATAL_ERROR "KX_NATIVE_DATA must name the bin/ folder of a native build (scripts/web.sh sets it)")
endif()

# C++ exceptions carry the abandoned calculation and the program's end.
add_compile_options(-fexceptions)
add_link_options(-fexceptions)

kx_library(kx_platform platform)
set_source_files_properties(platform/platform_module.cpp platform/platform_png.cpp platform/platform_process.cpp
  PROPERTIES HEADER_FILE_ONLY ON)
# the floors of the native build, each over the ones below
foreach(floor notify document thermo calc reports engine chart chartdraw study input ui shell)
  kx_library(kx_${floor} ${floor})
endforeach()
target_link_libraries(kx_document PUBLIC kx_notify)
target_link_libraries(kx_thermo PUBLIC kx_document)
target_link_libraries(kx_calc PUBLIC kx_thermo)
target_link_libraries(kx_reports PUBLIC kx_calc)
target_link_libraries(kx_engine PUBLIC kx_reports)
target_link_libraries(kx_chart PUBLIC kx_engine)
target_link_libraries(kx_chartdraw PUBLIC kx_chart)
target_link_libraries(kx_input PUBLIC kx_document kx_platform)
target_link_libraries(kx_study PUBLIC kx_chartdraw kx_engine)  # for the engine's tests
target_link_libraries(kx_ui PUBLIC kx_input kx_chartdraw kx_engine)
target_link_libraries(kx_shell PUBLIC kx_ui)
# the equilibrium gas data the native build generated (tools/gastable)
target_include_directories(kx_calc PRIVATE ${KX_NATIVE_DATA}/../generated)
# sources the native configuration generated (the lesson titles)
target_include_directories(kx_shell PRIVATE ${KX_NATIVE_DATA}/../generated)

# Asyncify lets a sleep deep inside the program's loop return to the browser.
set(KX_WEB_LINK
  -sASYNCIFY -sASYNCIFY_STACK_SIZE=65536
  -sALLOW_MEMORY_GROWTH=1 -sINITIAL_MEMORY=33554432
  -sEXPORTED_FUNCTIONS=_main,_kxWebKey,_kxWebPointer,_kxWebButtons,_kxWebLive
  -sEXPORTED_RUNTIME_METHODS=ENV,ccall,FS,addRunDependency,removeRunDependency
  -lidbfs.js)

# fonts, logo, help, recordings, species file and the example documents
file(GLOB KX_WEB_DATA_FILES CONFIGURE_DEPENDS
  ${KX_NATIVE_DATA}/*.fon ${KX_NATIVE_DATA}/*.img ${KX_NATIVE_DATA}/*.hlp
  ${KX_NATIVE_DATA}/*.rec ${KX_NATIVE_DATA}/*.sp1 ${KX_NATIVE_DATA}/*.kx1)
set(KX_WEB_DATA_DIR ${CMAKE_BINARY_DIR}/data)
set(KX_WEB_DATA_STAMP ${CMAKE_BINARY_DIR}/data.stamp)
add_custom_command(OUTPUT ${KX_WEB_DATA_STAMP}
  COMMAND ${CMAKE_COMMAND} -E rm -rf ${KX_WEB_DATA_DIR}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${KX_WEB_DATA_DIR}
  COMMAND ${CMAKE_COMMAND} -E copy ${KX_WEB_DATA_FILES} ${KX_WEB_DATA_DIR}
  COMMAND ${CMAKE_COMMAND} -E touch ${KX_WEB_DATA_STAMP}
  DEPENDS ${KX_WEB_DATA_FILES}
  COMMENT "Collecting the run-time data for the browser")
add_custom_target(kx_web_data DEPENDS ${KX_WEB_DATA_STAMP})

add_executable(kxtutor programs/kxtutor_web_main.cpp)
target_link_libraries(kxtutor PRIVATE kx_shell)
target_link_options(kxtutor PRIVATE ${KX_WEB_LINK} "SHELL:--preload-file ${KX_WEB_DATA_DIR}@/kx")
set_target_properties(kxtutor PROPERTIES SUFFIX ".js" RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/site)
set_property(TARGET kxtutor APPEND PROPERTY LINK_DEPENDS ${KX_WEB_DATA_STAMP})
add_dependencies(kxtutor kx_web_data)

# The page beside the program, and the lesson titles of the scripts for its
# list of lessons (a C list of strings is a JavaScript list too).
set(KX_LESSON_TITLES ${KX_NATIVE_DATA}/../generated/lesson_titles.inc)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${KX_LESSON_TITLES})
file(READ ${KX_LESSON_TITLES} KX_LESSON_TITLE_LIST)
file(WRITE ${CMAKE_BINARY_DIR}/site/lessons.js
  "// The lessons' titles, from their scripts.\nwindow.kxLessonTitles = [\n${KX_LESSON_TITLE_LIST}];\n")
file(GLOB KX_WEB_PAGE CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/platform/web/*.html ${CMAKE_SOURCE_DIR}/platform/web/*.js
  ${CMAKE_SOURCE_DIR}/platform/web/*.css)
add_custom_target(kx_web_page ALL
  COMMAND ${CMAKE_COMMAND} -E copy ${KX_WEB_PAGE} ${CMAKE_BINARY_DIR}/site
  DEPENDS kxtutor
  COMMENT "Copying the page")

# The engine's unit tests (document, thermo, calc) and the main loop's run
# tests as node programs, on the real file system (NODERAWFS), with Google
# Test built from Debian's sources.
if(KX_TESTS)
  set(gtest_disable_pthreads ON CACHE BOOL "" FORCE)
  add_subdirectory(/usr/src/googletest/googletest ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL)
  file(GLOB KX_HARNESS_SRC CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/tests/harness/*.cpp)
  add_library(kx_harness STATIC ${KX_HARNESS_SRC})
  target_include_directories(kx_harness PUBLIC ${CMAKE_SOURCE_DIR} ${CMAKE_SOURCE_DIR}/tests)
  target_link_libraries(kx_harness PUBLIC kx_shell kx_study gtest)
  target_compile_definitions(kx_harness PUBLIC
    KX_RUNTIME_DIR="${KX_NATIVE_DATA}"
    KX_TEST_DATA_DIR="${CMAKE_SOURCE_DIR}/tests/data"
    KX_SOURCE_DIR="${CMAKE_SOURCE_DIR}")
  enable_testing()
  file(GLOB KX_TEST_SRC_document CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/tests/document/*.cpp)
  file(GLOB KX_TEST_SRC_thermo CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/tests/thermo/*.cpp)
  file(GLOB KX_TEST_SRC_calc CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/tests/calc/*.cpp)
  # the main loop's recovery from an abandoned calculation, as natively
  set(KX_TEST_SRC_shell_run ${CMAKE_SOURCE_DIR}/tests/shell/shell_run_test.cpp)
  # the page's keys and mouse into the program's input queue
  set(KX_TEST_SRC_web_input ${CMAKE_SOURCE_DIR}/tests/web/web_input_test.cpp)
  foreach(sub document thermo calc shell_run web_input)
    add_executable(test_${sub} ${KX_TEST_SRC_${sub}})
    target_link_libraries(test_${sub} PRIVATE kx_harness gtest_main)
    target_link_options(test_${sub} PRIVATE ${KX_WEB_LINK} -sNODERAWFS=1 -sEXIT_RUNTIME=1 -sENVIRONMENT=node)
    set_target_properties(test_${sub} PROPERTIES SUFFIX ".js" RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
    set(filter "")
    # the start-up tests read the program's standard output back through its
    # file descriptor, which a node program's output does not pass through
    if(sub STREQUAL "shell_run")
      set(filter "--gtest_filter=-ProgramStart.*:MainLoop.UnknownEventKindPrintsErr47AndEnds")
    endif()
    add_test(NAME web_test_${sub} COMMAND node --no-experimental-fetch ${CMAKE_BINARY_DIR}/tests/test_${sub}.js ${filter})
  endforeach()
endif()
