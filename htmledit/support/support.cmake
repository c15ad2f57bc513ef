# Support files of the HTML editor in the run-time folder, laid out as installed:
#   scripts/misc/docfmtpicker.html  the page that asks for the format of a new note
#   scripts/misc/imagegallery.html  the image gallery of an item
#   scripts/hljs/highlight.html     the page that shows source code highlighted
#   newfiles/new-infoitem.html      the page of a new HTML note
#   themes/<theme>/htmldoc.css      preset document colours
set(HTMLEDIT_SUPPORT_DIR "${CMAKE_CURRENT_LIST_DIR}")
set(HTMLEDIT_SUPPORT_OUTPUTS)
file(GLOB_RECURSE HTMLEDIT_SUPPORT_FILES CONFIGURE_DEPENDS RELATIVE "${HTMLEDIT_SUPPORT_DIR}"
  "${HTMLEDIT_SUPPORT_DIR}/scripts/*" "${HTMLEDIT_SUPPORT_DIR}/themes/*" "${HTMLEDIT_SUPPORT_DIR}/newfiles/*")
foreach(f IN LISTS HTMLEDIT_SUPPORT_FILES)
  add_custom_command(OUTPUT "${TARNEL_RUNTIME_DIR}/${f}"
    COMMAND ${CMAKE_COMMAND} -E copy_if_different "${HTMLEDIT_SUPPORT_DIR}/${f}" "${TARNEL_RUNTIME_DIR}/${f}"
    DEPENDS "${HTMLEDIT_SUPPORT_DIR}/${f}"
    COMMENT "Copying ${f}" VERBATIM)
  list(APPEND HTMLEDIT_SUPPORT_OUTPUTS "${TARNEL_RUNTIME_DIR}/${f}")
endforeach()
add_custom_target(htmledit_support ALL DEPENDS ${HTMLEDIT_SUPPORT_OUTPUTS})
add_dependencies(htmledit htmledit_support editors_support)
