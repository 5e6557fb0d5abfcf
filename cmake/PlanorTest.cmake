# One function adds every test, so the headless environment is set in one place.
# planor_add_test(NAME <name> SOURCES <files...> [LIBS <targets...>])
# The executable runs every test class its sources register with PLANOR_TEST_CLASS.
function(planor_add_test)
  cmake_parse_arguments(T "" "NAME" "SOURCES;LIBS" ${ARGN})
  add_executable(${T_NAME} ${T_SOURCES})
  target_link_libraries(${T_NAME} PRIVATE planor_testmain planor_testsupport Qt6::Test ${T_LIBS})
  add_test(NAME ${T_NAME} COMMAND ${T_NAME})
  set_tests_properties(${T_NAME} PROPERTIES
    ENVIRONMENT "QT_QPA_PLATFORM=offscreen;QT_LOGGING_RULES=qt.qpa.*=false"
    TIMEOUT 600)
endfunction()

# A test folder: one executable holding every tst_*.cpp of the folder.
# planor_add_test_folder(NAME <name> [LIBS <targets...>])
function(planor_add_test_folder)
  cmake_parse_arguments(T "" "NAME" "LIBS" ${ARGN})
  file(GLOB _tests CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/tst_*.cpp
                                     ${CMAKE_CURRENT_SOURCE_DIR}/*.h)
  planor_add_test(NAME ${T_NAME} SOURCES ${_tests} LIBS ${T_LIBS})
endfunction()
