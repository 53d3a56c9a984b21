# SPDX-License-Identifier: MIT
# Joins the calculation script's parts into one file, written only when it
# changes so that dependent steps do not rerun for nothing.
#
# Whole-line comments are left out: the script engine reads every byte of
# the script each time it loads it, and they are a sixth of the text. Their
# lines stay, empty, so that the lines of the joined file do not move.
set(text "// SPDX-License-Identifier: MIT\n")
foreach(part IN LISTS PARTS)
    file(READ "${part}" body)
    string(REGEX REPLACE "(^|\n)[ \t]*//[^\n]*" "\\1" body "${body}")
    get_filename_component(name "${part}" NAME)
    string(APPEND text "// ---- ${name}\n${body}\n")
endforeach()
set(tmp "${OUT}.tmp")
file(WRITE "${tmp}" "${text}")
file(COPY_FILE "${tmp}" "${OUT}" ONLY_IF_DIFFERENT)
file(REMOVE "${tmp}")
