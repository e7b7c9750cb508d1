# Helpers shared by the source and test trees.

# A static library made of every .cpp of one source folder (sub-folders excluded).
function(glimmora_folder_library name dir)
  file(GLOB _src CONFIGURE_DEPENDS ${dir}/*.cpp ${dir}/*.c)
  # A folder that is missing or holds no sources yet makes no library: others link it as
  # $<TARGET_NAME_IF_EXISTS:name>, which it becomes as soon as its first source appears.
  if(NOT _src)
    return()
  endif()
  add_library(${name} STATIC ${_src})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR}/Source)
  target_link_libraries(${name} PUBLIC ${ARGN})
endfunction()

# A GoogleTest program made of every .cpp of one test folder, registered test by test with CTest.
# Extra CTest properties for every test of the folder may be set in GLIMMORA_TEST_PROPERTIES.
#
# Each test program runs in a folder of its own, testrun/<program>/, beside the program
# (glimmora.exe), the DLLs linked in from bin/ and a copy of the help folder: whatever a test
# writes beside the executable (ErrorLog.txt, Data\, Keywords.kv, Stealth.Dir, favourites) or
# into the current folder (screenshots) stays there, and bin/, from which the program is run,
# stays clean. The test program is linked into bin/ as well, to be run by hand.
function(glimmora_test_folder name dir)
  file(GLOB _src CONFIGURE_DEPENDS ${dir}/*.cpp)
  if(NOT _src)
    return()
  endif()
  set(_run ${PROJECT_BINARY_DIR}/testrun/${name})
  add_executable(${name} ${_src})
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR}/tests ${PROJECT_SOURCE_DIR}/Source)
  target_link_libraries(${name} PRIVATE glimmora_test_main ${ARGN})
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${_run})
  add_custom_command(TARGET ${name} POST_BUILD
    COMMAND ${CMAKE_COMMAND} -DFILES=$<TARGET_FILE:${name}> -DTO=${PROJECT_BINARY_DIR}/bin
            -P ${PROJECT_SOURCE_DIR}/cmake/LinkFiles.cmake
    VERBATIM)
  # At every build, after the program and the test program: a rebuilt program or DLL is a new file.
  add_custom_target(${name}_runfolder ALL
    COMMAND ${CMAKE_COMMAND} -DPROGRAM_FOLDER=${PROJECT_BINARY_DIR}/bin -DTO=${_run}
            -P ${PROJECT_SOURCE_DIR}/cmake/LinkFiles.cmake
    COMMENT "Linking the program and its DLLs into testrun/${name}"
    VERBATIM)
  add_dependencies(${name}_runfolder ${name})
  if(TARGET glimmora)
    add_dependencies(${name}_runfolder glimmora)
  endif()
  if(TARGET glimmora_help)
    add_dependencies(${name}_runfolder glimmora_help)
  endif()
  # Suites named *PointerTest move the shared display's one mouse pointer, or hold the mouse
  # capture while posted moves play out. The one would disturb tests beside it, the other be
  # disturbed by the moves the system makes when windows of tests beside it appear under the
  # pointer: they run with no other test beside them.
  set(_pointer_suites FALSE)
  foreach(_file ${_src})
    file(STRINGS ${_file} _hits REGEX "^TEST(_F)?\\([A-Za-z0-9_]*PointerTest,")
    if(_hits)
      set(_pointer_suites TRUE)
    endif()
  endforeach()
  if(_pointer_suites)
    gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 60
      WORKING_DIRECTORY ${_run} TEST_FILTER "-*PointerTest.*"
      PROPERTIES TIMEOUT 120 ${GLIMMORA_TEST_PROPERTIES})
    gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 60
      WORKING_DIRECTORY ${_run} TEST_FILTER "*PointerTest.*" TEST_LIST ${name}_POINTER_TESTS
      PROPERTIES TIMEOUT 120 RUN_SERIAL TRUE ${GLIMMORA_TEST_PROPERTIES})
  else()
    gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 60
      WORKING_DIRECTORY ${_run}
      PROPERTIES TIMEOUT 120 ${GLIMMORA_TEST_PROPERTIES})
  endif()
endfunction()

# The program ships without its debug information: Wine reads every section of an image when it
# maps it, and the DWARF sections of a RelWithDebInfo build (about 68 MB) cost the start tens of
# milliseconds. They go to NAME.debug beside the program, which the image names in its
# .gnu_debuglink section: debuggers and Wine's backtraces find them there. The COFF symbol table
# stays in the image (it is not mapped). GLIMMORA_SPLIT_DEBUG=OFF keeps them in the image.
option(GLIMMORA_SPLIT_DEBUG "Move the program's debug information to a file of its own" ON)
function(glimmora_split_debug target)
  if(NOT GLIMMORA_SPLIT_DEBUG OR NOT CMAKE_OBJCOPY)
    return()
  endif()
  add_custom_command(TARGET ${target} POST_BUILD
    COMMAND ${CMAKE_OBJCOPY} --only-keep-debug $<TARGET_FILE_NAME:${target}> $<TARGET_FILE_BASE_NAME:${target}>.debug
    COMMAND ${CMAKE_OBJCOPY} --strip-debug --add-gnu-debuglink=$<TARGET_FILE_BASE_NAME:${target}>.debug
            $<TARGET_FILE_NAME:${target}>
    WORKING_DIRECTORY $<TARGET_FILE_DIR:${target}>
    COMMENT "Moving the debug information of ${target} to $<TARGET_FILE_BASE_NAME:${target}>.debug"
    VERBATIM)
endfunction()
