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
function(glimmora_test_folder name dir)
  file(GLOB _src CONFIGURE_DEPENDS ${dir}/*.cpp)
  if(NOT _src)
    return()
  endif()
  add_executable(${name} ${_src})
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR}/tests ${PROJECT_SOURCE_DIR}/Source)
  target_link_libraries(${name} PRIVATE glimmora_test_main ${ARGN})
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${PROJECT_BINARY_DIR}/bin)
  gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 60
    WORKING_DIRECTORY ${PROJECT_BINARY_DIR}/bin
    PROPERTIES TIMEOUT 120 ${GLIMMORA_TEST_PROPERTIES})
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
