# Build helpers shared by every folder.
#
# Libraries are shared: kinds register themselves with the reflection registry from static
# initialisers in their own source files, and a static link would drop every object file
# that nothing refers to by symbol. A shared library is loaded whole, so registration
# always runs, and process-wide state (the engine, the registry) exists exactly once.

# Install rules belong to the reader's package unless they name another component (the
# server's does): see packaging/Packaging.cmake.
set(CMAKE_INSTALL_DEFAULT_COMPONENT_NAME hikaya)

function(hikaya_find_dependencies)
  find_package(PkgConfig REQUIRED)
  pkg_check_modules(SDL2 REQUIRED IMPORTED_TARGET GLOBAL sdl2)
  pkg_check_modules(SDL2_IMAGE REQUIRED IMPORTED_TARGET GLOBAL SDL2_image)
  pkg_check_modules(SDL2_TTF REQUIRED IMPORTED_TARGET GLOBAL SDL2_ttf)
  pkg_check_modules(SDL2_MIXER REQUIRED IMPORTED_TARGET GLOBAL SDL2_mixer)
  find_package(SQLite3 REQUIRED GLOBAL)
  find_package(OpenSSL REQUIRED GLOBAL)
  find_package(CURL REQUIRED GLOBAL)
  find_package(Threads REQUIRED GLOBAL)
  find_path(RAPIDJSON_INCLUDE_DIR rapidjson/document.h REQUIRED)
  find_path(GLM_INCLUDE_DIR glm/glm.hpp REQUIRED)
  if(HIKAYA_TESTS)
    find_package(GTest REQUIRED GLOBAL)
  endif()
  if(HIKAYA_BENCH)
    find_package(benchmark REQUIRED GLOBAL)
  endif()
  add_library(hikaya_thirdparty INTERFACE)
  target_include_directories(hikaya_thirdparty SYSTEM INTERFACE ${RAPIDJSON_INCLUDE_DIR} ${GLM_INCLUDE_DIR})
  target_compile_definitions(hikaya_thirdparty INTERFACE RAPIDJSON_HAS_STDSTRING=1 GLM_ENABLE_EXPERIMENTAL=1)
endfunction()

function(hikaya_add_subdirectories parent)
  file(GLOB children LIST_DIRECTORIES true ${CMAKE_CURRENT_SOURCE_DIR}/${parent}/*)
  foreach(child ${children})
    if(IS_DIRECTORY ${child} AND EXISTS ${child}/CMakeLists.txt)
      add_subdirectory(${child})
    endif()
  endforeach()
endfunction()

# Links internal and third-party targets alike (kept as one place to change how).
function(hikaya_link target scope)
  target_link_libraries(${target} ${scope} ${ARGN})
endfunction()

# hikaya_library(<name> [SOURCE_DIRS <dirs>...] [DEPENDS <targets>...]): a shared library of
# every .cpp below the calling folder (and below each extra source folder).
function(hikaya_library name)
  cmake_parse_arguments(A "" "" "SOURCE_DIRS;DEPENDS" ${ARGN})
  file(GLOB_RECURSE srcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  foreach(dir ${A_SOURCE_DIRS})
    file(GLOB_RECURSE more CONFIGURE_DEPENDS ${dir}/*.cpp)
    list(APPEND srcs ${more})
  endforeach()
  if(NOT srcs)
    # A folder that has only headers so far still makes a library others can link.
    set(srcs ${CMAKE_CURRENT_BINARY_DIR}/${name}_empty.cpp)
    file(WRITE ${srcs} "// ${name} has no sources yet.\n")
  endif()
  add_library(${name} SHARED ${srcs})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR})
  target_link_libraries(${name} PUBLIC hikaya_thirdparty)
  hikaya_link(${name} PUBLIC ${A_DEPENDS})
  set_property(GLOBAL APPEND PROPERTY HIKAYA_ALL_LIBRARIES ${name})
endfunction()

# hikaya_test(<name> DEPENDS <targets>...): one GoogleTest program of every .cpp in the
# calling folder, registered with ctest. Tests run with the source tree's resources and a
# scratch data folder of their own.
function(hikaya_test name)
  cmake_parse_arguments(A "" "" "DEPENDS" ${ARGN})
  file(GLOB srcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  if(NOT srcs)
    message(STATUS "${name}: no test sources yet")
    return()
  endif()
  add_executable(${name} ${srcs})
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR})
  hikaya_link(${name} PRIVATE ${A_DEPENDS} GTest::gtest GTest::gmock hikaya_test_support)
  target_compile_definitions(${name} PRIVATE
    HIKAYA_SOURCE_DIR="${PROJECT_SOURCE_DIR}"
    HIKAYA_BINARY_DIR="${PROJECT_BINARY_DIR}")
  add_test(NAME ${name} COMMAND ${name})
  set_tests_properties(${name} PROPERTIES ENVIRONMENT "SDL_VIDEODRIVER=dummy;SDL_AUDIODRIVER=dummy")
endfunction()

# hikaya_bench(<name> SOURCES <files> DEPENDS <targets>...)
function(hikaya_bench name)
  cmake_parse_arguments(A "" "" "SOURCES;DEPENDS" ${ARGN})
  add_executable(${name} ${A_SOURCES})
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR})
  hikaya_link(${name} PRIVATE ${A_DEPENDS} benchmark::benchmark)
  target_compile_definitions(${name} PRIVATE
    HIKAYA_SOURCE_DIR="${PROJECT_SOURCE_DIR}"
    HIKAYA_BINARY_DIR="${PROJECT_BINARY_DIR}")
endfunction()
