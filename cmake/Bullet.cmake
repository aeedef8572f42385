# Bullet, compiled by this build from Debian's source, the same files with the same flags for
# the desktop and the browser, so that a run gives the same bits on both. Only the collision,
# dynamics and math libraries the engine uses are built, single precision, scalar code (no
# SSE paths: Bullet turns them on for x86 on Windows and macOS only), no contraction into fused
# multiply-adds (the project's -ffp-contract=off), and its btSin, btCos, ... routed to the
# engine's own deterministic math (engine/scene/DetMath.h) instead of the C library's.
#
# TW_BULLET_SOURCE is the unpacked source (`apt-get source bullet`); by default the one
# tools/setup fetches into build-deps/src/.
set(TW_BULLET_SOURCE "" CACHE PATH "Debian's Bullet source, as `apt-get source bullet` unpacks it")
set(bullet_src "${TW_BULLET_SOURCE}")
if(NOT bullet_src)
  file(GLOB bullet_found LIST_DIRECTORIES true "${CMAKE_SOURCE_DIR}/build-deps/src/bullet-*")
  foreach(dir IN LISTS bullet_found)
    if(IS_DIRECTORY "${dir}")
      set(bullet_src "${dir}")
      break()
    endif()
  endforeach()
endif()
if(NOT bullet_src OR NOT EXISTS "${bullet_src}/src/LinearMath/btScalar.h")
  message(FATAL_ERROR "Bullet's source is missing: tools/setup fetches it into build-deps/src/ "
                      "(or unpack it with `apt-get source bullet` and pass -DTW_BULLET_SOURCE=DIR)")
endif()

# A copy of the sources whose btScalar.h calls the engine's functions; made again when the
# source folder or this file changes.
set(bullet_copy "${CMAKE_BINARY_DIR}/bullet")
file(SHA256 "${CMAKE_CURRENT_LIST_FILE}" bullet_recipe)
set(bullet_stamp "${bullet_src} ${bullet_recipe}")
if(EXISTS "${bullet_copy}/stamp")
  file(READ "${bullet_copy}/stamp" bullet_old_stamp)
endif()
if(NOT bullet_old_stamp STREQUAL bullet_stamp)
  file(REMOVE_RECURSE "${bullet_copy}")
  file(COPY "${bullet_src}/src/LinearMath" "${bullet_src}/src/BulletCollision"
            "${bullet_src}/src/BulletDynamics" "${bullet_src}/src/btBulletCollisionCommon.h"
            "${bullet_src}/src/btBulletDynamicsCommon.h"
       DESTINATION "${bullet_copy}/src")
  set(scalar "${bullet_copy}/src/LinearMath/btScalar.h")
  file(READ "${scalar}" text)
  # The single-precision functions, each replaced exactly once.
  set(calls "cosf(x)" "sinf(x)" "tanf(x)" "acosf(x)" "asinf(x)" "atanf(x)" "atan2f(x, y)"
            "expf(x)" "logf(x)" "powf(x, y)")
  foreach(call IN LISTS calls)
    string(FIND "${text}" "return ${call};" first)
    string(FIND "${text}" "return ${call};" last REVERSE)
    if(first LESS 0 OR NOT first EQUAL last)
      message(FATAL_ERROR "${scalar}: 'return ${call};' is not there exactly once")
    endif()
    string(REPLACE "return ${call};" "return tw_det_${call};" text "${text}")
  endforeach()
  set(anchor "#else//BT_USE_DOUBLE_PRECISION\n")
  string(FIND "${text}" "${anchor}" at)
  if(at LESS 0)
    message(FATAL_ERROR "${scalar}: no '${anchor}'")
  endif()
  string(REPLACE "${anchor}" "${anchor}
#ifdef __cplusplus
extern \"C\" {
#endif
float tw_det_sinf(float); float tw_det_cosf(float); float tw_det_tanf(float);
float tw_det_asinf(float); float tw_det_acosf(float); float tw_det_atanf(float);
float tw_det_atan2f(float, float); float tw_det_expf(float); float tw_det_logf(float);
float tw_det_powf(float, float);
#ifdef __cplusplus
}
#endif
" text "${text}")
  file(WRITE "${scalar}" "${text}")
  file(WRITE "${bullet_copy}/stamp" "${bullet_stamp}")
endif()

# Gimpact, multi-body, MLCP, vehicle and character code are left out: the engine uses none.
file(GLOB bullet_sources
  "${bullet_copy}/src/LinearMath/*.cpp"
  "${bullet_copy}/src/LinearMath/TaskScheduler/*.cpp"
  "${bullet_copy}/src/BulletCollision/BroadphaseCollision/*.cpp"
  "${bullet_copy}/src/BulletCollision/CollisionDispatch/*.cpp"
  "${bullet_copy}/src/BulletCollision/CollisionShapes/*.cpp"
  "${bullet_copy}/src/BulletCollision/NarrowPhaseCollision/*.cpp"
  "${bullet_copy}/src/BulletDynamics/ConstraintSolver/*.cpp"
  "${bullet_copy}/src/BulletDynamics/Dynamics/*.cpp")
list(FILTER bullet_sources EXCLUDE REGEX "btCollisionWorldImporter\\.cpp$")
add_library(tw_bullet STATIC ${bullet_sources})
target_include_directories(tw_bullet SYSTEM PUBLIC "${bullet_copy}/src")
# Bullet is not warning-clean; its warnings are not the project's.
target_compile_options(tw_bullet PRIVATE -w)
