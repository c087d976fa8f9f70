# One library per folder: every .cpp of the folder (not its subfolders) is compiled in.
# A folder with no sources yet becomes an interface library so that dependants link already.
function(zared4_library name)
  cmake_parse_arguments(ARG "" "" "PUBLIC_DEPS;PRIVATE_DEPS" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  file(GLOB headers CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.h)
  if(sources)
    add_library(${name} STATIC ${sources} ${headers})
    target_include_directories(${name} PUBLIC ${CMAKE_CURRENT_SOURCE_DIR})
    target_link_libraries(${name} PUBLIC ${ARG_PUBLIC_DEPS} PRIVATE ${ARG_PRIVATE_DEPS})
  else()
    add_library(${name} INTERFACE)
    target_include_directories(${name} INTERFACE ${CMAKE_CURRENT_SOURCE_DIR})
    target_link_libraries(${name} INTERFACE ${ARG_PUBLIC_DEPS})
  endif()
endfunction()

# One test program per folder of tests/: every .cpp in DIR, discovered case by case by ctest.
# FIXTURES names the ctest fixtures its cases need (postgres: the running test cluster).
function(zared4_tests name)
  cmake_parse_arguments(ARG "" "DIR" "LIBS;FIXTURES" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/${ARG_DIR}/*.cpp)
  if(NOT sources)
    return()
  endif()
  add_executable(${name} ${sources})
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} zared4_test_support GTest::gtest GTest::gtest_main)
  target_compile_definitions(${name} PRIVATE ZARED4_TEST_FIXTURES="${CMAKE_SOURCE_DIR}/tests/fixtures")
  # Nothing a test writes lands in the user's own data folder.
  set(props ENVIRONMENT "ZARED4_TEST_CLUSTER_FILE=${ZARED4_TEST_CLUSTER_FILE}"
            ENVIRONMENT_MODIFICATION "ZARED4_STATE_DIR=set:${CMAKE_BINARY_DIR}/test-state" TIMEOUT 300)
  if(ARG_FIXTURES)
    list(APPEND props FIXTURES_REQUIRED "${ARG_FIXTURES}")
  endif()
  gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 60 PROPERTIES ${props})
endfunction()
