# Turns the review page's style sheet and script into a C++ source file, so
# that gravo-export carries them and the page it writes stays one file. Run
# by the build whenever either file changes:
#
#   cmake -DCSS=review.css -DSCRIPT=review.js -DOUT=html_assets.cpp -P embed.cmake
#
# Every byte is written as a \x escape of a string literal, so the program's
# text equals the file's byte for byte, whatever characters it holds. A file
# that would end its own element early (a "</style" in the style sheet, a
# "</script" in the script, in any case) is refused: the browser would end
# the element there and read the rest as the page's markup.
cmake_minimum_required(VERSION 3.20)

foreach(var CSS SCRIPT OUT)
  if(NOT DEFINED ${var})
    message(FATAL_ERROR "embed.cmake: -D${var}=FILE is missing")
  endif()
endforeach()

# The C++ definition of NAME, a std::string_view of the bytes of FILE.
function(embed NAME FILE ENDTAG RESULT)
  file(READ "${FILE}" text)
  string(TOLOWER "${text}" lower)
  string(FIND "${lower}" "${ENDTAG}" at)
  if(NOT at EQUAL -1)
    message(FATAL_ERROR "embed.cmake: ${FILE} holds \"${ENDTAG}\", which would end the page's element early")
  endif()
  file(READ "${FILE}" hex HEX)
  string(LENGTH "${hex}" size)
  set(lines "")
  # 24 bytes a line of the source.
  set(chunk 48)
  set(from 0)
  while(from LESS size)
    string(SUBSTRING "${hex}" ${from} ${chunk} part)
    string(REGEX REPLACE "([0-9a-f][0-9a-f])" "\\\\x\\1" part "${part}")
    string(APPEND lines "    \"${part}\"\n")
    math(EXPR from "${from} + ${chunk}")
  endwhile()
  if(lines STREQUAL "")
    set(lines "    \"\"\n")
  endif()
  get_filename_component(base "${FILE}" NAME)
  set(${RESULT}
      "// ${base}\nconstexpr char ${NAME}_TEXT[] =\n${lines};\nextern const std::string_view ${NAME}{${NAME}_TEXT, sizeof ${NAME}_TEXT - 1};\n"
      PARENT_SCOPE)
endfunction()

embed(PAGE_CSS "${CSS}" "</style" css)
embed(PAGE_SCRIPT "${SCRIPT}" "</script" script)
set(source "// Written by src/export/assets/embed.cmake from the review page's style
// sheet and script; edit those, not this file.
#include \"export/html_assets.h\"

namespace gravo {

${css}
${script}
}  // namespace gravo
")
file(WRITE "${OUT}" "${source}")
