# cmake --install into a prefix of the test's own: the three programs in bin,
# each printing the project's version, and in share/doc/gravo the README, the
# guides and the example network as they are in the sources, and nothing else.
#
# Run by ctest: cmake -DBUILD=DIR -DSOURCE=DIR -DPREFIX=DIR -DVERSION=X.Y.Z -P install_test.cmake
file(REMOVE_RECURSE "${PREFIX}")
execute_process(COMMAND "${CMAKE_COMMAND}" --install "${BUILD}" --prefix "${PREFIX}"
  RESULT_VARIABLE rc OUTPUT_VARIABLE said ERROR_VARIABLE said)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "cmake --install failed (${rc}):\n${said}")
endif()

set(expected bin/gravo bin/gravo-export bin/gravo-import)
foreach(program gravo gravo-export gravo-import)
  execute_process(COMMAND "${PREFIX}/bin/${program}" --version RESULT_VARIABLE rc OUTPUT_VARIABLE out)
  if(NOT rc EQUAL 0 OR NOT out STREQUAL "${program} ${VERSION}\n")
    message(FATAL_ERROR "installed ${program} --version gave status ${rc} and \"${out}\", "
                        "not \"${program} ${VERSION}\"")
  endif()
endforeach()

file(GLOB_RECURSE docs RELATIVE "${SOURCE}" "${SOURCE}/docs/*" "${SOURCE}/examples/*")
foreach(doc README.md ${docs})
  list(APPEND expected "share/doc/gravo/${doc}")
  execute_process(COMMAND "${CMAKE_COMMAND}" -E compare_files "${SOURCE}/${doc}" "${PREFIX}/share/doc/gravo/${doc}"
    RESULT_VARIABLE differs)
  if(differs)
    message(FATAL_ERROR "share/doc/gravo/${doc} is missing or differs from ${doc}")
  endif()
endforeach()

file(GLOB_RECURSE installed RELATIVE "${PREFIX}" "${PREFIX}/*")
list(SORT installed)
list(SORT expected)
if(NOT installed STREQUAL expected)
  message(FATAL_ERROR "installed:\n  ${installed}\nexpected:\n  ${expected}")
endif()
file(REMOVE_RECURSE "${PREFIX}")
