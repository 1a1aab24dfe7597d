# qs_embed_file(<out_var> <input> <namespace> <symbol>): generates a source that defines
# `const std::string_view <namespace>::<symbol>` holding the input's bytes.
function(qs_embed_file out_var input ns symbol)
  get_filename_component(abs ${input} ABSOLUTE)
  set(out ${CMAKE_CURRENT_BINARY_DIR}/embedded_${symbol}.cpp)
  add_custom_command(OUTPUT ${out}
    COMMAND qs_embed ${abs} ${out} ${ns} ${symbol}
    DEPENDS qs_embed ${abs}
    COMMENT "Embedding ${input}" VERBATIM)
  set(${out_var} ${out} PARENT_SCOPE)
endfunction()
