# Writes OUTPUT, a C++ source defining ProgramResources() over the files in
# RESOURCES: entries "Type|Name|path" separated by commas.
string(REPLACE "," ";" entries "${RESOURCES}")
set(arrays "")
set(table "")
set(index 0)
foreach(entry IN LISTS entries)
  string(REPLACE "|" ";" parts "${entry}")
  list(GET parts 0 type)
  list(GET parts 1 name)
  list(GET parts 2 path)
  file(READ "${path}" hex HEX)
  string(LENGTH "${hex}" digits)
  math(EXPR size "${digits} / 2")
  string(REGEX REPLACE "([0-9a-f][0-9a-f])" "\\\\x\\1" escaped "${hex}")
  string(REGEX REPLACE "((\\\\x[0-9a-f][0-9a-f]){32})" "\\1\"\n    \"" escaped "${escaped}")
  string(APPEND arrays "constexpr char kData${index}[] =\n    \"${escaped}\";\n")
  string(APPEND table
         "      {ResourceType::${type}, \"${name}\", std::string_view(kData${index}, ${size})},\n")
  math(EXPR index "${index} + 1")
endforeach()
file(WRITE "${OUTPUT}.tmp" "// Generated from the program's resource files; do not edit.
#include \"platform/Resources.h\"

namespace platform {
namespace {

${arrays}
}  // namespace

std::span<const Resource> ProgramResources() {
  static constexpr Resource kResources[] = {
${table}  };
  return kResources;
}

}  // namespace platform
")
file(COPY_FILE "${OUTPUT}.tmp" "${OUTPUT}" ONLY_IF_DIFFERENT)
file(REMOVE "${OUTPUT}.tmp")
