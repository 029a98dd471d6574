# The desktop layer over Allegro 4, for the platforms that have it
# (cmake/platforms/linux.cmake, windows.cmake): the key table, the gamepad,
# the layer in its two variants, the null layer and the two programs.

# The key table (names, defaults, bindings), which needs the library's
# scancodes but none of its code: the layer and the tests' double link it.
add_library(dotwick_keys STATIC gfx/keys.cpp)
target_include_directories(dotwick_keys PUBLIC ${CMAKE_SOURCE_DIR})
target_include_directories(dotwick_keys PRIVATE
  $<TARGET_PROPERTY:PkgConfig::ALLEGRO,INTERFACE_INCLUDE_DIRECTORIES>)
target_compile_definitions(dotwick_keys PRIVATE
  $<TARGET_PROPERTY:PkgConfig::ALLEGRO,INTERFACE_COMPILE_DEFINITIONS>)

# The gamepad's mapping to action codes, and the platform's joystick device,
# without the library's header: the tests try them on their own.
add_library(dotwick_pad STATIC ${DOTWICK_PAD_SOURCES})
target_include_directories(dotwick_pad PUBLIC ${CMAKE_SOURCE_DIR})

# The graphics layer in its two variants: the same files, compiled once, but
# for gfx/variant.cpp, where DOTWICK_CONSOLE chooses the console variant.
add_library(dotwick_gfx_objects OBJECT ${DOTWICK_GFX_SOURCES})
target_link_libraries(dotwick_gfx_objects PUBLIC ${DOTWICK_GFX_LIBS} dotwick_keys dotwick_pad dotwick_files)
target_include_directories(dotwick_gfx_objects PUBLIC ${CMAKE_SOURCE_DIR})
foreach(variant "" _con)
  add_library(dotwick_gfx${variant} STATIC gfx/variant.cpp $<TARGET_OBJECTS:dotwick_gfx_objects>)
  target_link_libraries(dotwick_gfx${variant} PUBLIC ${DOTWICK_GFX_LIBS} dotwick_keys dotwick_pad dotwick_files)
  target_include_directories(dotwick_gfx${variant} PUBLIC ${CMAKE_SOURCE_DIR})
endforeach()
target_compile_definitions(dotwick_gfx_con PRIVATE DOTWICK_CONSOLE)

# The null layer: the whole face doing nothing, for benchmarks, tools and
# a port's first steps. Its face without the names it knows (keys, folders)
# is a library of its own, which the tests' double watches.
add_library(dotwick_null_face STATIC gfx/gfx_null.cpp)
target_include_directories(dotwick_null_face PUBLIC ${CMAKE_SOURCE_DIR})
target_link_libraries(dotwick_null_face PUBLIC dotwick_files)
target_compile_definitions(dotwick_null_face INTERFACE DOTWICK_NULL_LAYER)  # gfx/entry.h
add_library(dotwick_gfx_null STATIC gfx/gfx_null_names.cpp)
target_link_libraries(dotwick_gfx_null PUBLIC dotwick_null_face)

# The two programs; a platform's part may add sources of its own to both.
set(DOTWICK_PROGRAM_SOURCES game/main.cpp game/random.cpp)
add_executable(dotwick ${DOTWICK_PROGRAM_SOURCES})
target_link_libraries(dotwick PRIVATE dotwick_game dotwick_gfx)
add_executable(dotwick_con ${DOTWICK_PROGRAM_SOURCES})
target_link_libraries(dotwick_con PRIVATE dotwick_game dotwick_gfx_con)

# The programs read their maps from the working directory: keep copies beside them.
foreach(map_file ${DOTWICK_MAP_NAMES})
  configure_file(data/${map_file} ${CMAKE_BINARY_DIR}/${map_file} COPYONLY)
endforeach()
