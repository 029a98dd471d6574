# The shipped maps' names, DOTWICK_MAP_NAMES, read from the game's own list
# (MAP_FILE_NAMES in game/rules.h), so that what the build copies, installs
# and packs is what the game opens.
get_filename_component(dotwick_source ${CMAKE_CURRENT_LIST_DIR}/.. ABSOLUTE)
set(DOTWICK_RULES_HEADER ${dotwick_source}/game/rules.h)
file(STRINGS ${DOTWICK_RULES_HEADER} dotwick_map_line REGEX "MAP_FILE_NAMES\\[\\] = \\{")
string(REGEX MATCHALL "\"[^\"]+\"" dotwick_quoted_names "${dotwick_map_line}")
set(DOTWICK_MAP_NAMES)
foreach(quoted ${dotwick_quoted_names})
  string(REPLACE "\"" "" name ${quoted})
  list(APPEND DOTWICK_MAP_NAMES ${name})
endforeach()
if(NOT DOTWICK_MAP_NAMES)
  message(FATAL_ERROR "no MAP_FILE_NAMES line in ${DOTWICK_RULES_HEADER}")
endif()
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${DOTWICK_RULES_HEADER})

# The same names as a JSON list, for the files that the build writes for the
# rig and the page.
set(DOTWICK_MAP_NAMES_JSON)
foreach(name ${DOTWICK_MAP_NAMES})
  if(DOTWICK_MAP_NAMES_JSON)
    string(APPEND DOTWICK_MAP_NAMES_JSON ", ")
  endif()
  string(APPEND DOTWICK_MAP_NAMES_JSON "\"${name}\"")
endforeach()
set(DOTWICK_MAP_NAMES_JSON "[${DOTWICK_MAP_NAMES_JSON}]")

# The shipped maps as full paths in data/.
list(TRANSFORM DOTWICK_MAP_NAMES PREPEND ${dotwick_source}/data/
  OUTPUT_VARIABLE DOTWICK_MAP_FILES)
