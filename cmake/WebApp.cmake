# The browser build's executable: tumblewick.js + .wasm + .data (the fonts), loaded by the
# page in web/. WebGL 2 only (the renderer is GLES 3); memory grows as tracks need it.
set(TW_FONT_DIR /usr/share/fonts/truetype/dejavu)
foreach(font DejaVuSans.ttf DejaVuSans-Bold.ttf)
  if(NOT EXISTS ${TW_FONT_DIR}/${font})
    message(FATAL_ERROR "${TW_FONT_DIR}/${font} is missing (Debian's fonts-dejavu-core)")
  endif()
endforeach()
find_program(TW_PYTHON_FONTTOOLS NAMES python3 PATHS /usr/bin NO_DEFAULT_PATH REQUIRED)
execute_process(COMMAND ${TW_PYTHON_FONTTOOLS} -c "import fontTools.subset"
                RESULT_VARIABLE fonttools_missing OUTPUT_QUIET ERROR_QUIET)
if(fonttools_missing)
  message(FATAL_ERROR "The browser build subsets its fonts with fontTools (Debian's fonttools)")
endif()
# The data holds the two faces cut down to what the game's texts can use; every string
# literal of the code is read for that, so a new text's characters are always in.
file(GLOB_RECURSE TW_TEXT_SOURCES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/app/*.cpp
     ${CMAKE_SOURCE_DIR}/app/*.h ${CMAKE_SOURCE_DIR}/engine/*.cpp ${CMAKE_SOURCE_DIR}/engine/*.h
     ${CMAKE_SOURCE_DIR}/game/*.cpp ${CMAKE_SOURCE_DIR}/game/*.h)
set(TW_WEB_FONTS ${CMAKE_BINARY_DIR}/fonts/DejaVuSans.ttf ${CMAKE_BINARY_DIR}/fonts/DejaVuSans-Bold.ttf)
add_custom_command(
  OUTPUT ${TW_WEB_FONTS}
  COMMAND ${TW_PYTHON_FONTTOOLS} ${CMAKE_SOURCE_DIR}/web/subset-fonts.py ${CMAKE_BINARY_DIR}/fonts
          ${TW_FONT_DIR} ${TW_TEXT_SOURCES}
  DEPENDS ${CMAKE_SOURCE_DIR}/web/subset-fonts.py ${TW_TEXT_SOURCES}
  COMMENT "Subsetting the fonts to the game's characters" VERBATIM)
add_custom_target(web_fonts DEPENDS ${TW_WEB_FONTS})
add_dependencies(tumblewick web_fonts)
set_target_properties(tumblewick PROPERTIES SUFFIX ".js")
set_property(TARGET tumblewick APPEND PROPERTY LINK_DEPENDS ${CMAKE_SOURCE_DIR}/web/pre.js
                                                            ${TW_WEB_FONTS})
target_link_options(tumblewick PRIVATE
  -sENVIRONMENT=web
  -sMIN_WEBGL_VERSION=2 -sMAX_WEBGL_VERSION=2
  -sALLOW_MEMORY_GROWTH=1 -sINITIAL_MEMORY=67108864
  -sEXPORTED_FUNCTIONS=_main,_malloc,_free
  -lidbfs.js
  # What SDL's browser code calls of emscripten's library (its own port would add them): the
  # audio context resumes on the first touch or key, as browsers require.
  -sDEFAULT_LIBRARY_FUNCS_TO_INCLUDE=@${CMAKE_SOURCE_DIR}/web/sdl-library-funcs.json
  "SHELL:--pre-js ${CMAKE_SOURCE_DIR}/web/pre.js"
  # No fontconfig in the browser: the interface finds its fonts at this fixed folder.
  "SHELL:--preload-file ${CMAKE_BINARY_DIR}/fonts/DejaVuSans.ttf@/fonts/DejaVuSans.ttf"
  "SHELL:--preload-file ${CMAKE_BINARY_DIR}/fonts/DejaVuSans-Bold.ttf@/fonts/DejaVuSans-Bold.ttf")

# The athlete's physics step as a WebAssembly program for node and for a page in the browser,
# to compare with the native bench_athlete in the same run.
option(TW_WEB_BENCH "Build the athlete benchmark for node and for the browser" OFF)
if(TW_WEB_BENCH)
  find_package(benchmark REQUIRED)
  add_executable(bench_athlete_web ${CMAKE_SOURCE_DIR}/bench/AthleteBench.cpp)
  target_link_libraries(bench_athlete_web PRIVATE game benchmark::benchmark
                        benchmark::benchmark_main)
  # Compiled synchronously: this emscripten would fetch() the file, which node cannot for a path.
  target_link_options(bench_athlete_web PRIVATE -sENVIRONMENT=node -sALLOW_MEMORY_GROWTH=1
                      -sWASM_ASYNC_COMPILATION=0
                      -sEXIT_RUNTIME=1 -sINITIAL_MEMORY=67108864)
  add_executable(bench_athlete_page ${CMAKE_SOURCE_DIR}/bench/AthleteBench.cpp)
  target_link_libraries(bench_athlete_page PRIVATE game benchmark::benchmark
                        benchmark::benchmark_main)
  target_link_options(bench_athlete_page PRIVATE -sENVIRONMENT=web -sALLOW_MEMORY_GROWTH=1
                      -sEXIT_RUNTIME=1 -sINITIAL_MEMORY=67108864)
endif()

# The same game for node: headless runs of fixed frames with the real file system, so that the
# browser build's physics can be compared with the desktop's on the committed scripts.
add_executable(tumblewick_node ${CMAKE_SOURCE_DIR}/app/main.cpp)
target_link_libraries(tumblewick_node PRIVATE app)
# It links the GL and SDL code a headless run never calls.
target_link_options(tumblewick_node PRIVATE -sENVIRONMENT=node -sNODERAWFS=1 -sEXIT_RUNTIME=1
                    -sALLOW_MEMORY_GROWTH=1 -sINITIAL_MEMORY=67108864
                    -sWASM_ASYNC_COMPILATION=0 -sMIN_WEBGL_VERSION=2 -sMAX_WEBGL_VERSION=2
                    -sDEFAULT_LIBRARY_FUNCS_TO_INCLUDE=@${CMAKE_SOURCE_DIR}/web/sdl-library-funcs.json)
