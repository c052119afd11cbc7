# Every library of the stack, found once so that each folder only links them.
find_package(Qt6 6.4 REQUIRED COMPONENTS Core Gui Widgets Network DBus Svg Multimedia Concurrent Test)
find_package(QCoro6 REQUIRED COMPONENTS Core Network DBus)
# Clang 16 has C++20 coroutines without flags; QCoro's macro would add the deprecated -fcoroutines-ts.
if(NOT CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
  qcoro_enable_coroutines()
endif()

find_package(PkgConfig REQUIRED)
pkg_check_modules(PULSE REQUIRED IMPORTED_TARGET libpulse)
pkg_check_modules(FFMPEG REQUIRED IMPORTED_TARGET libavformat libavcodec libavutil libswresample)
# Debian's pocketsphinx.pc names an include folder that does not exist; keep the ones that do.
pkg_check_modules(POCKETSPHINX REQUIRED pocketsphinx sphinxbase)
set(pocketsphinx_includes)
foreach(dir IN LISTS POCKETSPHINX_INCLUDE_DIRS)
  if(EXISTS "${dir}")
    list(APPEND pocketsphinx_includes "${dir}")
  endif()
endforeach()
add_library(pocketsphinx_lib INTERFACE)
target_include_directories(pocketsphinx_lib SYSTEM INTERFACE ${pocketsphinx_includes})
target_link_libraries(pocketsphinx_lib INTERFACE ${POCKETSPHINX_LINK_LIBRARIES})
pkg_get_variable(POCKETSPHINX_MODELDIR pocketsphinx modeldir)
target_compile_definitions(pocketsphinx_lib INTERFACE VORNALIS_POCKETSPHINX_MODELDIR="${POCKETSPHINX_MODELDIR}")
pkg_check_modules(OPENCC REQUIRED IMPORTED_TARGET opencc)
pkg_check_modules(SODIUM REQUIRED IMPORTED_TARGET libsodium)
pkg_check_modules(X11 REQUIRED IMPORTED_TARGET xcb x11)
pkg_check_modules(FFTW REQUIRED IMPORTED_TARGET fftw3f fftw3)
pkg_check_modules(EIGEN REQUIRED IMPORTED_TARGET eigen3)
pkg_check_modules(WEBRTC_APM REQUIRED IMPORTED_TARGET webrtc-audio-processing)
# Language and region names in Chinese for the recognition-language picker.
pkg_check_modules(ICU REQUIRED IMPORTED_TARGET icu-uc)
find_package(Protobuf REQUIRED)
find_package(ONNX REQUIRED)

find_library(CLD2_LIBRARY NAMES cld2 REQUIRED)
find_path(CLD2_INCLUDE_DIR NAMES cld2/public/compact_lang_det.h REQUIRED)
add_library(cld2 UNKNOWN IMPORTED)
set_target_properties(cld2 PROPERTIES IMPORTED_LOCATION "${CLD2_LIBRARY}"
                      INTERFACE_INCLUDE_DIRECTORIES "${CLD2_INCLUDE_DIR}")

# Reading aloud: flite's US English voice, synthesised in the process. The voice's own library
# is opened on the first word read aloud (FLITE_VOICE_LIBRARY, its run-time name), not linked.
find_path(FLITE_INCLUDE_DIR NAMES flite.h PATH_SUFFIXES flite REQUIRED)
add_library(flite_voice INTERFACE)
find_library(FLITE_flite_LIBRARY NAMES flite REQUIRED)
target_link_libraries(flite_voice INTERFACE "${FLITE_flite_LIBRARY}")
# The development link names the run-time one (libflite_cmu_us_slt.so -> libflite_cmu_us_slt.so.1).
find_library(FLITE_VOICE_PATH NAMES flite_cmu_us_slt REQUIRED)
file(READ_SYMLINK "${FLITE_VOICE_PATH}" FLITE_VOICE_TARGET)
get_filename_component(FLITE_VOICE_SONAME "${FLITE_VOICE_TARGET}" NAME)
target_compile_definitions(flite_voice INTERFACE FLITE_VOICE_LIBRARY="${FLITE_VOICE_SONAME}")
target_include_directories(flite_voice SYSTEM INTERFACE "${FLITE_INCLUDE_DIR}")
