# sound_sources.cmake -- the sound library's sources and the platform's
# audio part under it, named once for every build that compiles them: the
# program's libraries, the sanitizer builds of the tests (tests/tsan_output,
# tests/fuzz_loader) and the fuzz targets, which are a CMake project of
# their own (tests/fuzz/targets). Paths are absolute.
get_filename_component(INVTRO_SOUND_ROOT "${CMAKE_CURRENT_LIST_DIR}/.." ABSOLUTE)

# A song loaded, played tick by tick and mixed into float frames: no device,
# no thread, nothing of the platform.
set(INVTRO_PLAYER_SOURCES channel.cpp commands.cpp mixer.cpp player.cpp song_file.cpp song_step.cpp
  voices.cpp xm_loader.cpp)
list(TRANSFORM INVTRO_PLAYER_SOURCES PREPEND ${INVTRO_SOUND_ROOT}/src/sound/)

# The output ring streamed to the audio device, the sound system over it,
# and rendering through the ring for tools. Needs the platform's audio part.
set(INVTRO_OUTPUT_SOURCES output.cpp song_render.cpp sound_system.cpp)
list(TRANSFORM INVTRO_OUTPUT_SOURCES PREPEND ${INVTRO_SOUND_ROOT}/src/sound/)

# The platform's audio part (device, threads, clock) per backend; HEADLESS
# has the virtual device only, for tools that render without playing.
set(INVTRO_AUDIO_DEVICE_SOURCE ${INVTRO_SOUND_ROOT}/src/platform/shared/audio_device.cpp)
set(INVTRO_PLATFORM_AUDIO_SOURCES_SDL ${INVTRO_SOUND_ROOT}/src/platform/sdl/sdl_audio_thread.cpp
  ${INVTRO_AUDIO_DEVICE_SOURCE})
set(INVTRO_PLATFORM_AUDIO_SOURCES_WIN32 ${INVTRO_SOUND_ROOT}/src/platform/win32/win32_audio_thread.cpp
  ${INVTRO_AUDIO_DEVICE_SOURCE})
set(INVTRO_PLATFORM_AUDIO_SOURCES_WEB ${INVTRO_SOUND_ROOT}/src/platform/web/web_audio.cpp
  ${INVTRO_AUDIO_DEVICE_SOURCE})
set(INVTRO_NO_REAL_AUDIO_SOURCES ${INVTRO_SOUND_ROOT}/src/platform/headless/no_real_audio.cpp
  ${INVTRO_AUDIO_DEVICE_SOURCE})
set(INVTRO_PLATFORM_AUDIO_SOURCES_HEADLESS ${INVTRO_SOUND_ROOT}/src/platform/headless/headless_audio.cpp
  ${INVTRO_NO_REAL_AUDIO_SOURCES})
