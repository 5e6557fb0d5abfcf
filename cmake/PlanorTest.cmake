# One function adds every test, so the headless environment is set in one place.
# planor_add_test(NAME <name> SOURCES <files...> [LIBS <targets...>] [GUILESS] [TESTS <prefix>])
# The executable runs every test class its sources register with PLANOR_TEST_CLASS. Each
# class is one CTest test (<prefix>.<Class>, the prefix being NAME unless TESTS gives it),
# found in the executable after every build, so a new test file needs no edit here and the
# classes of one folder run in parallel. A GUILESS executable makes no QApplication and
# runs with no platform named: a widget made in it aborts the test.
set(PLANOR_TEST_ENVIRONMENT "QT_QPA_PLATFORM=offscreen;QT_LOGGING_RULES=qt.qpa.*=false")
set(PLANOR_TEST_GUILESS_ENVIRONMENT "QT_LOGGING_RULES=qt.qpa.*=false")
set(PLANOR_TEST_TIMEOUT 600)

function(planor_add_test)
  cmake_parse_arguments(T "GUILESS" "NAME;TESTS" "SOURCES;LIBS" ${ARGN})
  if(NOT T_TESTS)
    set(T_TESTS ${T_NAME})
  endif()
  add_executable(${T_NAME} ${T_SOURCES})
  if(T_GUILESS)
    set(_main planor_testmain_guiless)
    set(_environment ${PLANOR_TEST_GUILESS_ENVIRONMENT})
    set(_unset "QT_QPA_PLATFORM=unset:")
  else()
    set(_main planor_testmain)
    set(_environment ${PLANOR_TEST_ENVIRONMENT})
    set(_unset "")
  endif()
  target_link_libraries(${T_NAME} PRIVATE ${_main} planor_testsupport Qt6::Test ${T_LIBS})

  set(_classes ${CMAKE_CURRENT_BINARY_DIR}/${T_NAME}_classes.cmake)
  add_custom_command(TARGET ${T_NAME} POST_BUILD
    COMMAND ${CMAKE_COMMAND}
            -D EXE=$<TARGET_FILE:${T_NAME}>
            -D NAME=${T_TESTS}
            -D OUT=${_classes}
            -D WORKDIR=${CMAKE_CURRENT_BINARY_DIR}
            -D "ENVIRONMENT=${_environment}"
            -D "UNSET=${_unset}"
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

# The settings the folder's CMakeLists gives its program after planor_add_test_folder, given
# to the folder's display-free program as well.
function(_planor_mirror_test_target from to)
  get_target_property(_defs ${from} COMPILE_DEFINITIONS)
  if(_defs)
    target_compile_definitions(${to} PRIVATE ${_defs})
  endif()
  get_target_property(_libs ${from} LINK_LIBRARIES)
  list(REMOVE_ITEM _libs planor_testmain)
  target_link_libraries(${to} PRIVATE ${_libs})
  get_target_property(_deps ${from} MANUALLY_ADDED_DEPENDENCIES)
  if(_deps)
    add_dependencies(${to} ${_deps})
  endif()
endfunction()

# A test folder: every tst_*.cpp of the folder in one executable, save the files whose classes
# are all registered with PLANOR_GUILESS_TEST_CLASS, which make a second executable without a
# QApplication (NAME itself when the whole folder is display-free). The CTest names stay
# <NAME>.<Class> either way.
# planor_add_test_folder(NAME <name> [LIBS <targets...>])
function(planor_add_test_folder)
  cmake_parse_arguments(T "" "NAME" "LIBS" ${ARGN})
  file(GLOB _sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/tst_*.cpp)
  file(GLOB _headers CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.h)
  set(_windowed "")
  set(_guiless "")
  foreach(_file IN LISTS _sources)
    file(STRINGS ${_file} _plain REGEX "^PLANOR_TEST_CLASS\\(")
    file(STRINGS ${_file} _bare REGEX "^PLANOR_GUILESS_TEST_CLASS\\(")
    if(_plain AND _bare)
      message(FATAL_ERROR "${_file} registers classes both with and without a display; "
                          "split it so each file's classes run in one kind of program")
    elseif(_bare)
      list(APPEND _guiless ${_file})
    else()
      list(APPEND _windowed ${_file})
    endif()
  endforeach()
  if(NOT _windowed)
    planor_add_test(NAME ${T_NAME} SOURCES ${_guiless} ${_headers} LIBS ${T_LIBS} GUILESS)
    return()
  endif()
  planor_add_test(NAME ${T_NAME} SOURCES ${_windowed} ${_headers} LIBS ${T_LIBS})
  if(_guiless)
    planor_add_test(NAME ${T_NAME}_guiless TESTS ${T_NAME} SOURCES ${_guiless} ${_headers}
                    LIBS ${T_LIBS} GUILESS)
    # At the folder's end, once its CMakeLists has set the program up; the names are expanded
    # now, as a deferred call would read its variables only when it runs.
    cmake_language(EVAL CODE
      "cmake_language(DEFER CALL _planor_mirror_test_target ${T_NAME} ${T_NAME}_guiless)")
  endif()
endfunction()
