# The web page: the engine, its SDL backend, the game and the web host, built with Emscripten.
# SDL2, SDL2_image, SDL2_mixer, SDL2_ttf (with FreeType) and pugixml come from LUMIVALE_WEB_DEPS, where scripts/web builds
# them from Debian's sources; Emscripten's own ports are not used.
set(LUMIVALE_WEB_DEPS "" CACHE PATH "Prefix of the libraries built for the web")
if(NOT LUMIVALE_WEB_DEPS OR NOT EXISTS "${LUMIVALE_WEB_DEPS}/lib/libSDL2.a")
  message(FATAL_ERROR "LUMIVALE_WEB_DEPS must name the web libraries' prefix (scripts/web builds it)")
endif()
list(PREPEND CMAKE_FIND_ROOT_PATH "${LUMIVALE_WEB_DEPS}")
list(PREPEND CMAKE_PREFIX_PATH "${LUMIVALE_WEB_DEPS}")

find_package(SDL2 REQUIRED CONFIG NO_DEFAULT_PATH PATHS "${LUMIVALE_WEB_DEPS}/lib/cmake/SDL2")
# SDL2_image decodes PNG with its bundled stb_image here, yet its package file asks for libpng
# whenever PNG is on; an empty stand-in target answers that.
add_library(PNG::PNG INTERFACE IMPORTED)
find_package(SDL2_image REQUIRED CONFIG NO_DEFAULT_PATH PATHS "${LUMIVALE_WEB_DEPS}/lib/cmake/SDL2_image")
find_package(SDL2_mixer REQUIRED CONFIG NO_DEFAULT_PATH PATHS "${LUMIVALE_WEB_DEPS}/lib/cmake/SDL2_mixer")
find_package(SDL2_ttf REQUIRED CONFIG NO_DEFAULT_PATH PATHS "${LUMIVALE_WEB_DEPS}/lib/cmake/SDL2_ttf")
find_package(pugixml REQUIRED CONFIG NO_DEFAULT_PATH PATHS "${LUMIVALE_WEB_DEPS}/lib/cmake/pugixml")
find_package(Threads REQUIRED)

# The names the backend links on the desktop, where pkg-config provides them.
foreach(pair "SDL2;SDL2::SDL2-static" "SDL2_IMAGE;SDL2_image::SDL2_image-static"
        "SDL2_MIXER;SDL2_mixer::SDL2_mixer-static")
  list(GET pair 0 name)
  list(GET pair 1 target)
  add_library(PkgConfig::${name} INTERFACE IMPORTED)
  target_link_libraries(PkgConfig::${name} INTERFACE ${target})
endforeach()
# The page draws no text (hosts/web/NoText.cpp): the backend's few SDL_ttf calls link to stand-ins
# that answer so, and SDL_ttf and FreeType stay out of the wasm file.
add_library(lumivale_web_no_text STATIC ${CMAKE_SOURCE_DIR}/hosts/web/NoText.cpp)
target_link_libraries(lumivale_web_no_text PUBLIC SDL2::SDL2-static)
add_library(PkgConfig::SDL2_TTF INTERFACE IMPORTED)
target_link_libraries(PkgConfig::SDL2_TTF INTERFACE lumivale_web_no_text)

# The game's typeface for the page's own text (its overlays), which scripts/web packs into the
# second art package at /fonts/game.ttf.
find_file(LUMIVALE_FONT_FILE Quicksand-Bold.ttf NO_CMAKE_FIND_ROOT_PATH
          PATHS /usr/share/fonts/truetype/quicksand /usr/share/fonts/opentype/quicksand
          DOC "the bold face of the game's typeface (Debian: fonts-quicksand)")
if(NOT LUMIVALE_FONT_FILE)
  message(WARNING "Quicksand-Bold.ttf not found (fonts-quicksand): the page writes in the browser's font")
endif()

add_subdirectory(engine)
add_subdirectory(backends/sdl)
add_subdirectory(game)
add_subdirectory(hosts/web)
