# One function adds every test, so the headless environment is set in one place.
# planor_add_test(NAME <name> SOURCES <files...> [LIBS <targets...>])
# The executable runs every test class its sources register with PLANOR_TEST_CLASS. Each
# class is one CTest test (<name>.<Class>), found in the executable after every build, so
# a new test file needs no edit here and the classes of one folder run in parallel.
set(PLANOR_TEST_ENVIRONMENT "QT_QPA_PLATFORM=offscreen;QT_LOGGING_RULES=qt.qpa.*=false")
set(PLANOR_TEST_TIMEOUT 600)

function(planor_add_test)
  cmake_parse_arguments(T "" "NAME" "SOURCES;LIBS" ${ARGN})
  add_executable(${T_NAME} ${T_SOURCES})
  target_link_libraries(${T_NAME} PRIVATE planor_testmain planor_testsupport Qt6::Test ${T_LIBS})

  set(_classes ${CMAKE_CURRENT_BINARY_DIR}/${T_NAME}_classes.cmake)
  add_custom_command(TARGET ${T_NAME} POST_BUILD
    COMMAND ${CMAKE_COMMAND}
            -D EXE=$<TARGET_FILE:${T_NAME}>
            -D NAME=${T_NAME}
            -D OUT=${_classes}
            -D WORKDIR=${CMAKE_CURRENT_BINARY_DIR}
            -D "ENVIRONMENT=${PLANOR_TEST_ENVIRONMENT}"
            -D TIMEOUT=${PLANOR_TEST_TIMEOUT}
            -P ${PROJECT_SOURCE_DIR}/cmake/PlanorTestClasses.cmake
    BYPRODUCTS ${_classes}
    VERBATIM)

  # Read by CTest: the classes found, or one failing test that says the program is not built.
  set(_include ${CMAKE_CURRENT_BINARY_DIR}/${T_NAME}_include.cmake)
  file(WRITE ${_include}
       "if(EXISTS \"${_classes}\")\n"
       "  include(\"${_classes}\")\n"
       "else()\n"
       "  add_test(${T_NAME}_NOT_BUILT ${T_NAME}_NOT_BUILT)\n"
       "endif()\n")
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES ${_include})
endfunction()

# A test folder: one executable holding every tst_*.cpp of the folder.
# planor_add_test_folder(NAME <name> [LIBS <targets...>])
function(planor_add_test_folder)
  cmake_parse_arguments(T "" "NAME" "LIBS" ${ARGN})
  file(GLOB _tests CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/tst_*.cpp
                                     ${CMAKE_CURRENT_SOURCE_DIR}/*.h)
  planor_add_test(NAME ${T_NAME} SOURCES ${_tests} LIBS ${T_LIBS})
endfunction()
