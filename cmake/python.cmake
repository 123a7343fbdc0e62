# SPDX-License-Identifier: GPL-3.0-or-later
# The Python module `ormic` (pybind11) over the Qt-free calculation core, for
# Debian's Python 3. It is installed as one extension module with its type
# stubs beside it in Debian's directory for extension modules.
#
# Not built under the sanitizers or the fuzzer: an instrumented module cannot
# be loaded into an uninstrumented interpreter.
if(ORMIC_SANITIZE OR ORMIC_FUZZ)
  message(STATUS "Python module: not built with the sanitizers or the fuzzer")
  set(ORMIC_PYTHON_BUILT OFF)
  return()
endif()

# Debian's interpreter, never one that happens to come first on PATH.
set(ORMIC_PYTHON /usr/bin/python3 CACHE FILEPATH "Python 3 interpreter the module is built for")
set(Python_EXECUTABLE ${ORMIC_PYTHON})
set(PYBIND11_FINDPYTHON ON)
find_package(Python 3.11 REQUIRED COMPONENTS Interpreter Development.Module)
find_package(pybind11 2.10 CONFIG REQUIRED)

# The core goes into a shared object.
set_target_properties(ormic_core ormic_thermobar ormic_tables vantor_assemblage brenmar_assemblage ormic_assemblages PROPERTIES POSITION_INDEPENDENT_CODE ON)

# The core is compiled as for the programs; no link-time optimisation to
# optimise it again as a whole (pybind11 would add it otherwise).
set(CMAKE_INTERPROCEDURAL_OPTIMIZATION OFF)
pybind11_add_module(ormic_python MODULE src/python/ormic_module.cpp src/python/analysis_input.cpp)
target_link_libraries(ormic_python PRIVATE ormic_assemblages ormic_tables)
target_compile_definitions(ormic_python PRIVATE ORMIC_VERSION="${PROJECT_VERSION}")
set_target_properties(ormic_python PROPERTIES
  OUTPUT_NAME ormic
  LIBRARY_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/python)
# The stubs beside the built module, so that the build tree is importable
# with PYTHONPATH=build/python exactly as the installed module is.
add_custom_command(TARGET ormic_python POST_BUILD
  COMMAND ${CMAKE_COMMAND} -E copy_if_different ${CMAKE_SOURCE_DIR}/src/python/ormic.pyi
          ${CMAKE_BINARY_DIR}/python/ormic.pyi)
set(ORMIC_PYTHON_BUILT ON)

# /usr/lib/python3/dist-packages: where Debian's python3 finds extension
# modules of Debian packages (the suffix names the interpreter version).
set(ORMIC_PYTHON_INSTALL_DIR lib/python3/dist-packages CACHE STRING
    "Install directory of the Python module, relative to the prefix")
install(TARGETS ormic_python LIBRARY DESTINATION ${ORMIC_PYTHON_INSTALL_DIR})
install(FILES src/python/ormic.pyi DESTINATION ${ORMIC_PYTHON_INSTALL_DIR})
install(FILES examples/plot_delta_fmq.py DESTINATION share/doc/ormic/examples)

# The module is built for one minor version of Debian's Python 3; pandas is
# needed only for data frames. The package's other dependencies are set where
# the package is described; these are added when cpack runs.
math(EXPR ORMIC_PYTHON_NEXT_MINOR "${Python_VERSION_MINOR} + 1")
string(CONFIGURE [[
if(CPACK_GENERATOR STREQUAL "DEB")
  set(ormic_python_depends "python3 (>= @Python_VERSION_MAJOR@.@Python_VERSION_MINOR@), python3 (<< @Python_VERSION_MAJOR@.@ORMIC_PYTHON_NEXT_MINOR@)")
  if(CPACK_DEBIAN_PACKAGE_DEPENDS)
    set(CPACK_DEBIAN_PACKAGE_DEPENDS "${CPACK_DEBIAN_PACKAGE_DEPENDS}, ${ormic_python_depends}")
  else()
    set(CPACK_DEBIAN_PACKAGE_DEPENDS "${ormic_python_depends}")
  endif()
  if(CPACK_DEBIAN_PACKAGE_RECOMMENDS)
    set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "${CPACK_DEBIAN_PACKAGE_RECOMMENDS}, python3-pandas")
  else()
    set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "python3-pandas")
  endif()
endif()
]] ormic_python_cpack @ONLY)
file(WRITE ${CMAKE_BINARY_DIR}/ormic_python_cpack.cmake "${ormic_python_cpack}")
set(CPACK_PROJECT_CONFIG_FILE ${CMAKE_BINARY_DIR}/ormic_python_cpack.cmake)

# A stripped install also drops the compiler's .comment and .note sections, as
# for the programs.
if(CMAKE_STRIP)
  install(CODE "
    if(CMAKE_INSTALL_DO_STRIP)
      execute_process(COMMAND \"${CMAKE_STRIP}\" --remove-section=.comment --remove-section=.note
                      \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${ORMIC_PYTHON_INSTALL_DIR}/$<TARGET_FILE_NAME:ormic_python>\")
    endif()")
endif()
