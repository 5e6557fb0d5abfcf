# Run after a test executable is built: asks it for its test classes and writes one CTest
# test per class into OUT. Arguments: EXE, NAME, OUT, WORKDIR, ENVIRONMENT, TIMEOUT, and
# UNSET, variables taken out of the caller's environment ("VAR=unset:", or empty).
execute_process(COMMAND "${EXE}" --list-classes
                OUTPUT_VARIABLE _out ERROR_VARIABLE _err RESULT_VARIABLE _rc)
if(NOT _rc EQUAL 0)
  file(REMOVE "${OUT}")
  message(FATAL_ERROR "${EXE} --list-classes failed (${_rc}): ${_err}")
endif()
string(REPLACE "\n" ";" _classes "${_out}")
set(_text "")
foreach(_class IN LISTS _classes)
  if(_class STREQUAL "")
    continue()
  endif()
  set(_test "${NAME}.${_class}")
  set(_modification "")
  if(NOT UNSET STREQUAL "")
    set(_modification " ENVIRONMENT_MODIFICATION [=[${UNSET}]=]")
  endif()
  # The classes that create databases on the one test server take it in turn: a server need
  # not create several databases at once.
  set(_lock "")
  if(_class MATCHES "Mssql$" OR _class STREQUAL "TstBoundExecute")
    set(_lock " RESOURCE_LOCK sqlserver")
  endif()
  string(APPEND _text
         "add_test([=[${_test}]=] [=[${EXE}]=] [=[${_class}]=])\n"
         "set_tests_properties([=[${_test}]=] PROPERTIES"
         " WORKING_DIRECTORY [=[${WORKDIR}]=]"
         " ENVIRONMENT [=[${ENVIRONMENT}]=]${_modification}"
         " TIMEOUT ${TIMEOUT}${_lock})\n")
endforeach()
if(_text STREQUAL "")
  message(FATAL_ERROR "${EXE} registers no test class")
endif()
# Rewritten only when it changes, so CTest's own files stay untouched by a plain rebuild.
set(_tmp "${OUT}.new")
file(WRITE "${_tmp}" "${_text}")
file(COPY_FILE "${_tmp}" "${OUT}" ONLY_IF_DIFFERENT)
file(REMOVE "${_tmp}")
