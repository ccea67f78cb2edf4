# Run after tolua++ on the file it generated (cmake -DFILE=... -P): every C function the package
# registers (functions, methods, variables' accessors, collectors) goes through
# tovrane::lua::guarded, so a C++ exception inside becomes a script error carrying its text.
# A registration this script does not recognise fails the build rather than staying unguarded.
file(READ "${FILE}" text)
set(name "[A-Za-z_][A-Za-z_0-9]*")
set(guard "tovrane::lua::guarded")
string(REGEX REPLACE "tolua_function\\(tolua_S,(\"[^\"]*\"),(${name})\\)"
       "tolua_function(tolua_S,\\1,${guard}<\\2>)" text "${text}")
string(REGEX REPLACE "tolua_(variable|array)\\(tolua_S,(\"[^\"]*\"),(${name}),(${name})\\)"
       "tolua_\\1(tolua_S,\\2,${guard}<\\3>,${guard}<\\4>)" text "${text}")
string(REGEX REPLACE "tolua_cclass\\(tolua_S,(\"[^\"]*\"),(\"[^\"]*\"),(\"[^\"]*\"),(${name})\\)"
       "tolua_cclass(tolua_S,\\1,\\2,\\3,${guard}<\\4>)" text "${text}")
string(REPLACE "${guard}<NULL>" "NULL" text "${text}")
# Every registration that takes a function now names the guard.
string(REGEX MATCHALL "tolua_(function|variable|array|cclass)\\(tolua_S,[^;\n]*\\)" registrations "${text}")
foreach(registration IN LISTS registrations)
  if(NOT registration MATCHES "${guard}<" AND NOT registration MATCHES ",NULL\\)$")
    message(FATAL_ERROR "${FILE}: a registration is not guarded: ${registration}")
  endif()
endforeach()
string(REPLACE "#include \"tolua++.h\"" "#include \"tolua++.h\"\n#include \"core/lua/guarded.h\"" text "${text}")
file(WRITE "${FILE}" "${text}")
