# salvek_embed_assets(TARGET SYMBOL ns::name [DIRS dir...] [FILES /path=file...])
#
# Makes the static library TARGET holding the asset table `ns::name`
# (salvek::platform::AssetTable): every file below each DIR under "/" + its
# relative path, and each FILES entry under its explicit path, brotli-
# compressed, with the script hashes of the page policy. The table is rebuilt
# when a listed file changes; files added to a DIR are found at the next
# configure (the glob re-runs on its own at build time).
function(salvek_embed_assets target)
  cmake_parse_arguments(ARG "" "SYMBOL" "DIRS;FILES" ${ARGN})
  set(output ${CMAKE_CURRENT_BINARY_DIR}/${target}.cpp)
  set(args)
  set(inputs)
  foreach(dir IN LISTS ARG_DIRS)
    file(GLOB_RECURSE found CONFIGURE_DEPENDS ${dir}/*)
    list(APPEND inputs ${found})
    list(APPEND args --dir ${dir})
  endforeach()
  foreach(entry IN LISTS ARG_FILES)
    string(FIND "${entry}" "=" eq)
    math(EXPR after "${eq} + 1")
    string(SUBSTRING "${entry}" ${after} -1 file)
    list(APPEND inputs ${file})
    list(APPEND args --file ${entry})
  endforeach()
  add_custom_command(
    OUTPUT ${output}
    COMMAND embed-assets ${output} ${ARG_SYMBOL} ${args}
    DEPENDS embed-assets ${inputs}
    COMMENT "Embedding assets into ${target}"
    VERBATIM)
  add_library(${target} STATIC ${output})
  target_link_libraries(${target} PUBLIC salvek::platform)
endfunction()
