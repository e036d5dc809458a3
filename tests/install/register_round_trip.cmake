# vexa-register's round trip through a registry file of the test's own: register, create from
# a separate client process that never loads the library itself, unregister, and the class is
# gone again. Then the failures: a missing library and a damaged registry exit non-zero with
# the reason, and leave the registry as it was.
#   -DTOOL=vexa-register -DLIBRARY=<libVexa.so.N> -DCLIENT=<client> -DDIR=<scratch folder>

function(run expect_rc)
  execute_process(COMMAND ${ARGN} RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
  set(out "${out}${err}" PARENT_SCOPE)
  if(expect_rc STREQUAL "0" AND NOT rc EQUAL 0)
    message(FATAL_ERROR "${ARGN}\nexited ${rc}:\n${out}${err}")
  elseif(expect_rc STREQUAL "fail" AND (rc EQUAL 0 OR NOT rc MATCHES "^[0-9]+$"))
    message(FATAL_ERROR "${ARGN}\nshould have failed cleanly, exited ${rc}:\n${out}${err}")
  endif()
endfunction()

function(expect_match text regex)
  if(NOT text MATCHES "${regex}")
    message(FATAL_ERROR "expected /${regex}/ in:\n${text}")
  endif()
endfunction()

file(REMOVE_RECURSE ${DIR})
file(MAKE_DIRECTORY ${DIR})
set(registry ${DIR}/registry)

run(0 ${TOOL} --registry ${registry} ${LIBRARY})
expect_match("${out}" "^registered ${LIBRARY} in ${registry}")
# The library is recorded under the name it was loaded by, not the fully versioned file.
run(0 ${CMAKE_COMMAND} -E env VEXA_REGISTRY=${registry} ${CLIENT} registered)
expect_match("${out}" "made a point through the registry from ${LIBRARY}\n")

run(0 ${TOOL} --unregister --registry ${registry} ${LIBRARY})
expect_match("${out}" "^unregistered ${LIBRARY} from ${registry}")
run(0 ${CMAKE_COMMAND} -E env VEXA_REGISTRY=${registry} ${CLIENT} unregistered)

# Failures: reported, non-zero, the registry untouched.
file(READ ${registry} before)
run(fail ${TOOL} --registry ${registry} ${DIR}/libMissing.so.0)
expect_match("${out}" "cannot load ${DIR}/libMissing\\.so\\.0")
run(fail ${TOOL} --registry ${registry} --bogus)
expect_match("${out}" "usage: vexa-register")
file(READ ${registry} after)
if(NOT before STREQUAL after)
  message(FATAL_ERROR "a failed run changed the registry")
endif()

set(damaged "VEXA-REGISTRY 1\n[HKCR\\CLSID\\{6A3")
file(WRITE ${DIR}/damaged ${damaged})
foreach(flag "" --unregister)
  run(fail ${TOOL} ${flag} --registry ${DIR}/damaged ${LIBRARY})
  expect_match("${out}" "Dll(Un)?[rR]egisterServer failed for ${LIBRARY} \\(0x")
  file(READ ${DIR}/damaged kept)
  if(NOT kept STREQUAL damaged)
    message(FATAL_ERROR "a failed run changed the damaged registry")
  endif()
endforeach()
file(REMOVE_RECURSE ${DIR})
