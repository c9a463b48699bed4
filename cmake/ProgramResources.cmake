# add_program_resources(TARGET Type|Name|path ...): a static library holding
# the listed files as the program's resources, for lookup by type and name.
function(add_program_resources target)
  set(output "${CMAKE_CURRENT_BINARY_DIR}/${target}.cpp")
  set(paths "")
  foreach(entry IN LISTS ARGN)
    string(REPLACE "|" ";" parts "${entry}")
    list(GET parts 2 path)
    list(APPEND paths "${path}")
  endforeach()
  string(REPLACE ";" "," entries "${ARGN}")
  add_custom_command(
    OUTPUT "${output}"
    COMMAND ${CMAKE_COMMAND} "-DOUTPUT=${output}" "-DRESOURCES=${entries}"
            -P "${PROJECT_SOURCE_DIR}/cmake/EmbedResources.cmake"
    DEPENDS ${paths} "${PROJECT_SOURCE_DIR}/cmake/EmbedResources.cmake"
    COMMENT "Compiling the resources of ${target}"
    VERBATIM)
  add_library(${target} OBJECT "${output}")
  target_link_libraries(${target} PUBLIC rp-platform PRIVATE rp-warnings)
endfunction()
