# Precompiled headers shared by the programs of one group: the group's first
# target makes the header, the rest reuse it. A group's programs must compile
# with the same definitions (include folders may differ).
function(ks_precompile_in_group target group)
  get_property(owner GLOBAL PROPERTY KS_PRECOMPILED_OWNER_${group})
  if(owner)
    target_precompile_headers(${target} REUSE_FROM ${owner})
  else()
    set_property(GLOBAL PROPERTY KS_PRECOMPILED_OWNER_${group} ${target})
    target_precompile_headers(${target} PRIVATE ${ARGN})
  endif()
endfunction()

# The group of a program by what it links: SDL's flags come with the
# platform layer and all that draws, the local web server's with it.
function(ks_precompiled_group target prefix out)
  get_target_property(libraries ${target} LINK_LIBRARIES)
  set(group ${prefix})
  if(libraries MATCHES "KSPlatform|KSRender|KSUI|KSGLTestSupport")
    string(APPEND group -sdl)
  endif()
  if(libraries MATCHES "HTTPLIB")
    string(APPEND group -http)
  endif()
  # GLib's flags (-pthread) reach the editor client's users.
  if(libraries MATCHES "KSClient")
    string(APPEND group -gio)
  endif()
  set(${out} ${group} PARENT_SCOPE)
endfunction()
