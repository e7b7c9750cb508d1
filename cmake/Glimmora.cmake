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
