# The browser build's executable: tumblewick.js + .wasm + .data (the fonts), loaded by the
# page in web/. WebGL 2 only (the renderer is GLES 3); memory grows as tracks need it.
set(TW_FONT_DIR /usr/share/fonts/truetype/dejavu)
foreach(font DejaVuSans.ttf DejaVuSans-Bold.ttf)
  if(NOT EXISTS ${TW_FONT_DIR}/${font})
    message(FATAL_ERROR "${TW_FONT_DIR}/${font} is missing (Debian's fonts-dejavu-core)")
  endif()
endforeach()
set_target_properties(tumblewick PROPERTIES SUFFIX ".js")
set_property(TARGET tumblewick APPEND PROPERTY LINK_DEPENDS ${CMAKE_SOURCE_DIR}/web/pre.js)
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
  "SHELL:--preload-file ${TW_FONT_DIR}/DejaVuSans.ttf@/fonts/DejaVuSans.ttf"
  "SHELL:--preload-file ${TW_FONT_DIR}/DejaVuSans-Bold.ttf@/fonts/DejaVuSans-Bold.ttf")

# The athlete's physics step as a WebAssembly program for node, to compare with the native
# bench_athlete in the same run.
option(TW_WEB_BENCH "Build the athlete benchmark for node" OFF)
if(TW_WEB_BENCH)
  find_package(benchmark REQUIRED)
  add_executable(bench_athlete_web ${CMAKE_SOURCE_DIR}/bench/AthleteBench.cpp)
  target_link_libraries(bench_athlete_web PRIVATE game benchmark::benchmark
                        benchmark::benchmark_main)
  # Compiled synchronously: this emscripten would fetch() the file, which node cannot for a path.
  target_link_options(bench_athlete_web PRIVATE -sENVIRONMENT=node -sALLOW_MEMORY_GROWTH=1
                      -sWASM_ASYNC_COMPILATION=0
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
