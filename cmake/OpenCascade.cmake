# OpenCASCADE, the outside CAD library that tests and benchmarks take as their reference: it writes
# IGES and STL files, reads and meshes them. One target, `carvona_occt`, for every user.
find_path(CARVONA_OCCT_INCLUDE_DIR IGESControl_Writer.hxx PATH_SUFFIXES opencascade)
if(NOT CARVONA_OCCT_INCLUDE_DIR)
  message(FATAL_ERROR "the tests need OpenCASCADE (libocct-data-exchange-dev): run scripts/setup")
endif()
add_library(carvona_occt INTERFACE)
target_include_directories(carvona_occt SYSTEM INTERFACE ${CARVONA_OCCT_INCLUDE_DIR})
foreach(lib TKIGES TKSTL TKXSBase TKShHealing TKMesh TKTopAlgo TKGeomAlgo TKBRep TKGeomBase TKG3d TKG2d TKMath
            TKernel TKPrim TKFillet TKBO)
  find_library(CARVONA_OCCT_${lib} ${lib})
  if(NOT CARVONA_OCCT_${lib})
    message(FATAL_ERROR "the tests need OpenCASCADE's ${lib} (libocct-data-exchange-dev): run scripts/setup")
  endif()
  target_link_libraries(carvona_occt INTERFACE ${CARVONA_OCCT_${lib}})
endforeach()
# The library's own tables that live until the process ends are no leaks of ours.
target_sources(carvona_occt INTERFACE ${PROJECT_SOURCE_DIR}/cmake/OcctLeakSuppressions.cpp)
