# Installs the build into a scratch prefix and checks what lands there: the program in bin/ and a
# desktop entry that desktop-file-validate accepts without a remark.
#   cmake -DBUILD=<build folder> -DPREFIX=<scratch prefix> -DVALIDATE=<desktop-file-validate> -P InstallCheck.cmake
file(REMOVE_RECURSE "${PREFIX}")
execute_process(COMMAND "${CMAKE_COMMAND}" --install "${BUILD}" --prefix "${PREFIX}"
                RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE output)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "cmake --install failed:\n${output}")
endif()
set(entry "${PREFIX}/share/applications/wendrix.desktop")
foreach(file "${PREFIX}/bin/wendrix" "${entry}")
  if(NOT EXISTS "${file}")
    message(FATAL_ERROR "not installed: ${file}")
  endif()
endforeach()
execute_process(COMMAND "${VALIDATE}" "${entry}" RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE output)
if(NOT result EQUAL 0 OR NOT output STREQUAL "")
  message(FATAL_ERROR "desktop-file-validate: ${output}")
endif()
