# SPDX-License-Identifier: MIT
# Joins the calculation script's parts into one file, written only when it
# changes so that dependent steps do not rerun for nothing.
set(text "")
foreach(part IN LISTS PARTS)
    file(READ "${part}" body)
    get_filename_component(name "${part}" NAME)
    string(APPEND text "// ---- ${name}\n${body}\n")
endforeach()
set(tmp "${OUT}.tmp")
file(WRITE "${tmp}" "${text}")
file(COPY_FILE "${tmp}" "${OUT}" ONLY_IF_DIFFERENT)
file(REMOVE "${tmp}")
