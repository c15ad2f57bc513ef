# Support files of the editors in the run-time folder, laid out as installed:
#   scripts/marked/marked.js        the marked library, copied from Debian's libjs-marked
#   scripts/marked/marked.tweaks.js our render entry point and extensions
#   scripts/marked/marked.html      our page template
#   scripts/hljs/highlight.min.js   linked to Debian's libjs-highlight.js (its styles are
#                                   copied into scripts/hljs/styles by the dialogs folder)
#   scripts/mathjax                 linked to Debian's libjs-mathjax (MathJax 2)
#   scripts/hlqt/*.js               our syntax definitions and chooser
#   themes/<theme>/hlqt*.css        our highlight styles
set(TARNEL_MARKED_JS "/usr/share/javascript/marked/marked.umd.js" CACHE FILEPATH
  "The UMD build of the marked library (Debian package libjs-marked)")
set(TARNEL_HLJS_DIR "/usr/share/javascript/highlight.js" CACHE PATH
  "highlight.js folder (Debian package libjs-highlight.js)")
set(TARNEL_MATHJAX_DIR "/usr/share/javascript/mathjax" CACHE PATH
  "MathJax 2 folder (Debian package libjs-mathjax)")
foreach(req "TARNEL_MARKED_JS|libjs-marked" "TARNEL_HLJS_DIR|libjs-highlight.js" "TARNEL_MATHJAX_DIR|libjs-mathjax")
  string(REPLACE "|" ";" vReq "${req}")
  list(GET vReq 0 sVar)
  list(GET vReq 1 sPkg)
  if(NOT EXISTS "${${sVar}}")
    message(FATAL_ERROR "${${sVar}} is missing: install the Debian package ${sPkg} "
                        "(scripts/install-deps.sh does) or point ${sVar} at it.")
  endif()
endforeach()

set(EDITORS_SUPPORT_DIR "${CMAKE_CURRENT_LIST_DIR}")
set(EDITORS_SCRIPTS_RUNTIME_DIR "${TARNEL_RUNTIME_DIR}/scripts")
set(EDITORS_SUPPORT_OUTPUTS)

add_custom_command(OUTPUT "${EDITORS_SCRIPTS_RUNTIME_DIR}/marked/marked.js"
  COMMAND ${CMAKE_COMMAND} -E copy "${TARNEL_MARKED_JS}" "${EDITORS_SCRIPTS_RUNTIME_DIR}/marked/marked.js"
  DEPENDS "${TARNEL_MARKED_JS}"
  COMMENT "Copying the marked library" VERBATIM)
list(APPEND EDITORS_SUPPORT_OUTPUTS "${EDITORS_SCRIPTS_RUNTIME_DIR}/marked/marked.js")

file(GLOB_RECURSE EDITORS_SUPPORT_FILES CONFIGURE_DEPENDS RELATIVE "${EDITORS_SUPPORT_DIR}"
  "${EDITORS_SUPPORT_DIR}/scripts/*" "${EDITORS_SUPPORT_DIR}/themes/*")
foreach(f IN LISTS EDITORS_SUPPORT_FILES)
  add_custom_command(OUTPUT "${TARNEL_RUNTIME_DIR}/${f}"
    COMMAND ${CMAKE_COMMAND} -E copy_if_different "${EDITORS_SUPPORT_DIR}/${f}" "${TARNEL_RUNTIME_DIR}/${f}"
    DEPENDS "${EDITORS_SUPPORT_DIR}/${f}"
    COMMENT "Copying ${f}" VERBATIM)
  list(APPEND EDITORS_SUPPORT_OUTPUTS "${TARNEL_RUNTIME_DIR}/${f}")
endforeach()

# Linked, not copied: the libraries stay Debian's and follow its updates.
set(EDITORS_LINKS_STAMP "${CMAKE_CURRENT_BINARY_DIR}/editors_links.stamp")
add_custom_command(OUTPUT "${EDITORS_LINKS_STAMP}"
  COMMAND ${CMAKE_COMMAND} -E make_directory "${EDITORS_SCRIPTS_RUNTIME_DIR}/hljs"
  COMMAND ${CMAKE_COMMAND} -E create_symlink "${TARNEL_HLJS_DIR}/highlight.min.js"
          "${EDITORS_SCRIPTS_RUNTIME_DIR}/hljs/highlight.min.js"
  COMMAND ${CMAKE_COMMAND} -E create_symlink "${TARNEL_MATHJAX_DIR}" "${EDITORS_SCRIPTS_RUNTIME_DIR}/mathjax"
  COMMAND ${CMAKE_COMMAND} -E touch "${EDITORS_LINKS_STAMP}"
  COMMENT "Linking highlight.js and MathJax" VERBATIM)
list(APPEND EDITORS_SUPPORT_OUTPUTS "${EDITORS_LINKS_STAMP}")

add_custom_target(editors_support ALL DEPENDS ${EDITORS_SUPPORT_OUTPUTS})
add_dependencies(editors editors_support)
