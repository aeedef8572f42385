# The browser build (WebAssembly + WebGL 2), configured by tools/web with emscripten's toolchain.
# SDL2, Bullet, FreeType, libpng, zlib and giflib were built for WebAssembly into TW_WEB_PREFIX
# and are found through their pkg-config files there; GLM and nlohmann-json are Debian's headers
# copied beside them (never /usr/include itself: its glibc headers would shadow emscripten's).
# GL comes with emscripten, HTTP is the browser's fetch, and there is no fontconfig.
if(NOT TW_WEB_PREFIX OR NOT EXISTS "${TW_WEB_PREFIX}/lib/pkgconfig/sdl2.pc")
  message(FATAL_ERROR "The browser build needs TW_WEB_PREFIX from tools/web")
endif()
list(APPEND CMAKE_FIND_ROOT_PATH "${TW_WEB_PREFIX}")
list(APPEND CMAKE_PREFIX_PATH "${TW_WEB_PREFIX}")
set(ENV{PKG_CONFIG_LIBDIR} "${TW_WEB_PREFIX}/lib/pkgconfig")
set(ENV{PKG_CONFIG_PATH} "")
set(ENV{PKG_CONFIG_SYSROOT_DIR} "")
include_directories(SYSTEM "${TW_WEB_PREFIX}/include")
# libpng's zlib: pkg-config names it only among libpng's private libraries, which a static link
# needs and pkg_check_modules leaves out.
pkg_check_modules(ZLIB REQUIRED IMPORTED_TARGET zlib)
# The desktop build is GCC's; clang's extra warning about a missing `override` next to
# present ones is not one the code is held to.
add_compile_options(-Wno-inconsistent-missing-override)
# nlohmann-json throws on bad documents and Json.cpp catches that. WebAssembly's own
# exceptions: no call into JavaScript around every call that may throw, and smaller code.
add_compile_options(-fwasm-exceptions)
add_link_options(-fwasm-exceptions)
# Compiled at -O3 (Release) and linked at -Os: the link's whole-module pass for size trims the
# code and leaves the athlete's step as fast. Compiling for size doubles that step's time, and
# so does compiling only the folders off the step for size: the linker keeps one copy of each
# inline function (GLM, Bullet's vector maths), often a size-compiled one.
if(CMAKE_BUILD_TYPE STREQUAL "Release")
  add_link_options(-Os)
endif()
# WebAssembly SIMD: the solver's rows use it (engine/physics/JointSolver.cpp, lane for lane the
# scalar arithmetic); the compiler's own vectorising keeps each lane's operations as they are
# (no float reordering without -ffast-math). The game, the engine and Bullet are optimised as
# one module (LTO) with hidden symbols, so that the compiler sees every class and turns Bullet's
# many virtual calls, each an indirect call through a table here, into direct ones: the
# athlete's step in three quarters of the time it took without them.
add_compile_options(-msimd128 -flto -fvisibility=hidden -fwhole-program-vtables)
add_link_options(-msimd128 -flto -fwhole-program-vtables)
