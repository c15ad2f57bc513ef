# Build step: copies the icons named in an icon map from the system icon theme into a
# theme folder, turning their drawing colour into currentColor (kept as the default through
# the svg element's color attribute) so that the themes can recolour them.
# Arguments: -DMAP=<icon map> -DSOURCE_ROOT=<icon theme folder> -DDEST=<folder> -DSTAMP=<file>
# and optionally -DCOLOR=<#rrggbb>, the default drawing colour (the icon theme's dark grey
# when not given; a dark theme's own copies take a light one), and -DOPACITY=<0..1>, the
# opacity of the parts the icons draw faded (a faint outline that is enough on light
# backgrounds is too faint on dark ones).
if(NOT COLOR)
  set(COLOR "#2e3436")
endif()
file(STRINGS "${MAP}" vLines)
file(MAKE_DIRECTORY "${DEST}")
foreach(sLine IN LISTS vLines)
  if(sLine MATCHES "^[ \t]*(#|$)")
    continue()
  endif()
  if(NOT sLine MATCHES "^([^ \t]+)[ \t]+([^ \t]+)[ \t]*$")
    message(FATAL_ERROR "Bad line in ${MAP}: ${sLine}")
  endif()
  set(sName "${CMAKE_MATCH_1}")
  set(sSource "${SOURCE_ROOT}/${CMAKE_MATCH_2}")
  if(NOT EXISTS "${sSource}")
    message(FATAL_ERROR "Icon not found: ${sSource} (package adwaita-icon-theme)")
  endif()
  file(READ "${sSource}" sSvg)
  string(REGEX REPLACE "fill=\"#2e343[46]\"" "fill=\"currentColor\"" sSvg "${sSvg}")
  string(REGEX REPLACE "<svg " "<svg color=\"${COLOR}\" " sSvg "${sSvg}")
  if(OPACITY)
    string(REGEX REPLACE "fill-opacity=\"[0-9.]+\"" "fill-opacity=\"${OPACITY}\"" sSvg "${sSvg}")
  endif()
  set(sTarget "${DEST}/${sName}.svg")
  set(sOld "")
  if(EXISTS "${sTarget}")
    file(READ "${sTarget}" sOld)
  endif()
  if(NOT sOld STREQUAL sSvg)
    file(WRITE "${sTarget}" "${sSvg}")
  endif()
endforeach()
file(TOUCH "${STAMP}")
