# Does the GDAL found export the DGN library functions the DGN exchange calls? GDAL
# installs no header for them, so the check links a program that names each one. The
# result, KARTOVIA_HAVE_DGNLIB, goes to the data core and everything built on it.
include(CheckCXXSourceCompiles)
include(GNUInstallDirs)
set(_kartovia_dgn_functions DGNOpen DGNClose DGNGetDimension DGNSetSpatialFilter DGNReadElement
    DGNFreeElement DGNLookupColor DGNCreate DGNWriteElement DGNUpdateElemCore DGNCreateMultiPointElem
    DGNCreateArcElem DGNCreateTextElem DGNCreateComplexHeaderFromGroup DGNCreateCellHeaderFromGroup
    DGNAddShapeFillInfo)
set(_kartovia_dgn_source "")
set(_kartovia_dgn_uses "")
foreach(fn IN LISTS _kartovia_dgn_functions)
  string(APPEND _kartovia_dgn_source "extern \"C\" void ${fn}();\n")
  string(APPEND _kartovia_dgn_uses "  sum += reinterpret_cast<unsigned long>(&${fn});\n")
endforeach()
string(APPEND _kartovia_dgn_source "int main() {\n  unsigned long sum = 0;\n${_kartovia_dgn_uses}  return sum == 0;\n}\n")
set(CMAKE_REQUIRED_LIBRARIES GDAL::GDAL)
check_cxx_source_compiles("${_kartovia_dgn_source}" KARTOVIA_HAVE_DGNLIB)
unset(CMAKE_REQUIRED_LIBRARIES)
if(KARTOVIA_HAVE_DGNLIB)
  target_compile_definitions(kartovia_core PUBLIC KARTOVIA_HAVE_DGNLIB=1)
else()
  message(STATUS "GDAL exports no DGN library functions: DGN import and export are not available")
endif()

# DGN export builds on "seed.dgn" in the program's own folder: GDAL's two-dimensional
# seed file is put there, under that name, when GDAL ships one.
find_file(KARTOVIA_DGN_SEED seed_2d.dgn PATHS /usr/share/gdal /usr/local/share/gdal NO_DEFAULT_PATH)
if(KARTOVIA_HAVE_DGNLIB AND KARTOVIA_DGN_SEED)
  configure_file(${KARTOVIA_DGN_SEED} ${CMAKE_BINARY_DIR}/bin/seed.dgn COPYONLY)
  install(FILES ${KARTOVIA_DGN_SEED} DESTINATION ${CMAKE_INSTALL_BINDIR} RENAME seed.dgn)
endif()
