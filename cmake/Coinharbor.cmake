# One static library per source folder; its sources are every .cpp/.h in it,
# so adding a file needs no edit here. A subfolder is a library of its own
# (foundation/widgets sits above the engine that foundation serves).
function(coinharbor_library name dir)
  cmake_parse_arguments(ARG "" "" "DEPS" ${ARGN})
  file(GLOB _src CONFIGURE_DEPENDS "${dir}/*.cpp" "${dir}/*.h")
  add_library(${name} STATIC ${_src})
  target_include_directories(${name} PUBLIC "${PROJECT_SOURCE_DIR}/src")
  target_link_libraries(${name} PUBLIC ${ARG_DEPS})
  set_target_properties(${name} PROPERTIES LINKER_LANGUAGE CXX)
endfunction()

# One test program per test folder (subfolders are programs of their own, as
# the libraries are), on the shared test main. EXCLUDE names files of the
# folder that belong to another target (a child program).
function(coinharbor_test name dir)
  cmake_parse_arguments(ARG "" "" "DEPS;EXCLUDE" ${ARGN})
  file(GLOB _src CONFIGURE_DEPENDS "${dir}/*.cpp" "${dir}/*.h")
  foreach(_excluded ${ARG_EXCLUDE})
    list(REMOVE_ITEM _src "${CMAKE_CURRENT_SOURCE_DIR}/${_excluded}")
  endforeach()
  if(NOT _src)
    return()
  endif()
  add_executable(${name} ${_src})
  target_link_libraries(${name} PRIVATE coinharbor_testsupport ${ARG_DEPS})
  gtest_discover_tests(${name}
    WORKING_DIRECTORY "${CMAKE_CURRENT_BINARY_DIR}"
    PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen"
    DISCOVERY_TIMEOUT 60)
endfunction()

# Language-table sources (<Language>.txt in source_dir) compiled by rsccompile
# into output_dir/Rsc<Language>.pdb, built by the target. With TRANSLATIONS,
# every table but English is compiled against data/lang/English.txt.
function(coinharbor_language_tables target source_dir output_dir)
  cmake_parse_arguments(ARG "ALL;TRANSLATIONS" "" "" ${ARGN})
  file(GLOB _sources CONFIGURE_DEPENDS "${source_dir}/*.txt")
  set(_tables)
  set(_english "${PROJECT_SOURCE_DIR}/data/lang/English.txt")
  foreach(_source ${_sources})
    get_filename_component(_language ${_source} NAME_WE)
    set(_table "${output_dir}/Rsc${_language}.pdb")
    # A shipped translation must hold every English text, and no other.
    set(_check)
    if(ARG_TRANSLATIONS AND NOT _language STREQUAL "English")
      set(_check --reference "${_english}")
    endif()
    add_custom_command(
      OUTPUT "${_table}"
      COMMAND ${CMAKE_COMMAND} -E make_directory "${output_dir}"
      COMMAND rsccompile "${_source}" "${_table}" ${_check}
      DEPENDS rsccompile "${_source}" "${_english}"
      COMMENT "Compiling the ${_language} language table"
      VERBATIM)
    list(APPEND _tables "${_table}")
  endforeach()
  if(ARG_ALL)
    add_custom_target(${target} ALL DEPENDS ${_tables})
  else()
    add_custom_target(${target} DEPENDS ${_tables})
  endif()
endfunction()

# Fails the configuration when one of the targets reaches the forbidden one
# through its link interface, directly or through any library it links: the
# engine stays free of Qt Widgets however a dependency is added.
function(coinharbor_forbid_link forbidden)
  get_target_property(_real ${forbidden} ALIASED_TARGET)
  if(NOT _real)
    set(_real ${forbidden})
  endif()
  foreach(_target ${ARGN})
    set(_pending ${_target})
    set(_seen)
    while(_pending)
      list(POP_FRONT _pending _item)
      # A static library's private dependencies appear as $<LINK_ONLY:...>.
      string(REGEX REPLACE "^\\$<LINK_ONLY:(.*)>$" "\\1" _item "${_item}")
      if(NOT TARGET "${_item}" OR _item IN_LIST _seen)
        continue()
      endif()
      list(APPEND _seen ${_item})
      get_target_property(_name ${_item} ALIASED_TARGET)
      if(NOT _name)
        set(_name ${_item})
      endif()
      if(_name STREQUAL _real)
        message(FATAL_ERROR "${_target} links ${forbidden}; it belongs above it, or behind a seam")
      endif()
      get_target_property(_links ${_name} INTERFACE_LINK_LIBRARIES)
      if(_links)
        list(APPEND _pending ${_links})
      endif()
    endwhile()
  endforeach()
endfunction()
