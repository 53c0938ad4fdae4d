# libkantel: the layers below the command line in one library, static and
# (where the platform builds one here) shared, from the layers' own objects.
# Its interface is include/kantel/ and nothing else.
include(GNUInstallDirs)
set(KANTEL_LIBRARY_LAYERS platform base midi preproc reader provenance compiler driver capi)
set(KANTEL_LIBRARY_OBJECTS "")
foreach(layer ${KANTEL_LIBRARY_LAYERS})
  list(APPEND KANTEL_LIBRARY_OBJECTS $<TARGET_OBJECTS:kantel_${layer}>)
endforeach()

function(kantel_library target kind)
  add_library(${target} ${kind} ${KANTEL_LIBRARY_OBJECTS})
  set_target_properties(${target} PROPERTIES OUTPUT_NAME kantel LINKER_LANGUAGE CXX)
  target_include_directories(${target} PUBLIC
    $<BUILD_INTERFACE:${PROJECT_SOURCE_DIR}/include>
    $<INSTALL_INTERFACE:${CMAKE_INSTALL_INCLUDEDIR}>)
  foreach(layer ${KANTEL_LIBRARY_LAYERS})
    add_dependencies(${target} kantel_${layer})
  endforeach()
endfunction()

kantel_library(kantel_static STATIC)
target_link_libraries(kantel_static PUBLIC Threads::Threads)
set_target_properties(kantel_static PROPERTIES EXPORT_NAME kantel_static)

# A Windows DLL would need its own objects (dllexport); there the library
# is static only.
if(NOT WIN32 AND NOT EMSCRIPTEN)
  kantel_library(kantel_shared SHARED)
  target_link_libraries(kantel_shared PRIVATE Threads::Threads)
  set_target_properties(kantel_shared PROPERTIES EXPORT_NAME kantel
    VERSION ${PROJECT_VERSION} SOVERSION ${PROJECT_VERSION_MAJOR})
  # Only the public interface is exported; every object is compiled hidden.
  target_link_options(kantel_shared PRIVATE $<$<CXX_COMPILER_ID:GNU,Clang>:-Wl,--no-undefined>)
endif()
