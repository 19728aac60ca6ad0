# One static library per source folder; its sources are every .cpp/.h in it,
# so adding a file needs no edit here. A subfolder is a library of its own
# (foundation/widgets sits above the engine that foundation serves).
function(coinharbor_library name dir)
  cmake_parse_arguments(ARG "" "" "DEPS" ${ARGN})
  file(GLOB _src CONFIGURE_DEPENDS "${dir}/*.cpp" "${dir}/*.h")
  add_library(${name} STATIC ${_src})
  target_include_directories(${name} PUBLIC "${PROJECT_SOURCE_DIR}/src")
  target_link_libraries(${name} PUBLIC ${ARG_DEPS})
  set_target_properties(${name} PROPERTIES LINKER_LANGUAGE CXX COINHARBOR_DIR "${dir}")
  set_property(GLOBAL APPEND PROPERTY COINHARBOR_LIBRARIES ${name})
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
  # The limit of a case is its own, not the run's default: only a hang
  # reaches it, and the slowest cases (child processes killed at every store
  # call, faults at every stretch of an import) take minutes on a machine
  # loaded by other builds and test runs.
  gtest_discover_tests(${name}
    WORKING_DIRECTORY "${CMAKE_CURRENT_BINARY_DIR}"
    PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen" TIMEOUT 1800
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

# The targets that target reaches through its link interface, directly or
# through any library it links, aliases resolved, into the variable out.
function(coinharbor_linked_targets target out)
  get_target_property(_pending ${target} INTERFACE_LINK_LIBRARIES)
  if(NOT _pending)
    set(_pending)
  endif()
  set(_seen)
  while(_pending)
    list(POP_FRONT _pending _item)
    # A static library's private dependencies appear as $<LINK_ONLY:...>.
    string(REGEX REPLACE "^\\$<LINK_ONLY:(.*)>$" "\\1" _item "${_item}")
    if(NOT TARGET "${_item}")
      continue()
    endif()
    get_target_property(_name ${_item} ALIASED_TARGET)
    if(NOT _name)
      set(_name ${_item})
    endif()
    if(_name IN_LIST _seen)
      continue()
    endif()
    list(APPEND _seen ${_name})
    get_target_property(_links ${_name} INTERFACE_LINK_LIBRARIES)
    if(_links)
      list(APPEND _pending ${_links})
    endif()
  endwhile()
  set(${out} ${_seen} PARENT_SCOPE)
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
    coinharbor_linked_targets(${_target} _linked)
    if(_real IN_LIST _linked)
      message(FATAL_ERROR "${_target} links ${forbidden}; it belongs above it, or behind a seam")
    endif()
  endforeach()
endfunction()

# Fails the configuration when the layers drift from the documented order
# (docs/architecture.md draws it): ORDER names every library folder from the
# bottom up, and each library must link only libraries below it in ORDER and
# include only headers of its own folder or of a library it stands on (links,
# directly or through others). A header reached without a link is the first
# sign of an upward call; it goes down to the layer that owns it, or behind a
# seam. Call it once every library and its links are declared.
function(coinharbor_check_layers)
  cmake_parse_arguments(ARG "" "" "ORDER" ${ARGN})
  get_property(_libraries GLOBAL PROPERTY COINHARBOR_LIBRARIES)
  set(_dirs)
  foreach(_library ${_libraries})
    get_target_property(_dir ${_library} COINHARBOR_DIR)
    list(APPEND _dirs ${_dir})
    set(_library_of_${_dir} ${_library})
    if(NOT _dir IN_LIST ARG_ORDER)
      message(FATAL_ERROR "${_dir} (${_library}) has no place in the layer order")
    endif()
  endforeach()
  foreach(_library ${_libraries})
    get_target_property(_dir ${_library} COINHARBOR_DIR)
    list(FIND ARG_ORDER ${_dir} _rank)
    # The folders this library stands on, through its whole link interface.
    coinharbor_linked_targets(${_library} _linked)
    set(_below)
    foreach(_item ${_linked})
      get_target_property(_item_dir ${_item} COINHARBOR_DIR)
      if(_item_dir)
        list(APPEND _below ${_item_dir})
        list(FIND ARG_ORDER ${_item_dir} _item_rank)
        if(_item_rank GREATER _rank)
          message(FATAL_ERROR "${_library} (${_dir}) links ${_item} (${_item_dir}), which sits above it in the layer order")
        endif()
      endif()
    endforeach()
    file(GLOB _sources "${CMAKE_CURRENT_SOURCE_DIR}/${_dir}/*.cpp" "${CMAKE_CURRENT_SOURCE_DIR}/${_dir}/*.h")
    foreach(_source ${_sources})
      file(STRINGS "${_source}" _includes REGEX "^[ \t]*#[ \t]*include[ \t]*\"[^\"]*/[^\"]*\"")
      foreach(_include ${_includes})
        string(REGEX REPLACE "^[^\"]*\"([^\"]*)\".*$" "\\1" _header "${_include}")
        get_filename_component(_header_dir "${_header}" DIRECTORY)
        if(_header_dir STREQUAL _dir OR _header_dir IN_LIST _below)
          continue()
        endif()
        # Only the library folders are layers; other paths (Qt's, a
        # system library's) are not ours to order.
        if(_header_dir IN_LIST _dirs)
          get_filename_component(_name "${_source}" NAME)
          message(FATAL_ERROR "${_dir}/${_name} includes ${_header}, but ${_library} does not stand on ${_library_of_${_header_dir}}: "
            "the header belongs below ${_dir}, or behind a seam")
        endif()
      endforeach()
    endforeach()
  endforeach()
endfunction()
