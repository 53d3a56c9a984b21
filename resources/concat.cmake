# SPDX-License-Identifier: MIT
# Joins the calculation script's parts into one file, written only when it
# changes so that dependent steps do not rerun for nothing.
#
# Whole-line comments are left out: the script engine reads every byte of
# the script each time it loads it, and they are a sixth of the text. Their
# lines stay, empty, so that the lines of the joined file do not move.
#
# The unit tables (UNIT_TABLES, text made from the unit definitions at build
# time) go in before 20-units.js as a string, which it reads.
#
# The readings of time (parts 6x-*) are kept as one string, run by
# Calc.timeParts, which the gate in front of them (59-time-gate.js) calls on
# the first question that needs them: a string costs the script engine far
# less to load than code it must parse. Calendar dates and the answers
# that show them (64-*) are Calc.timeDateParts, which those open on the
# first question that may hold a date: a time of day in a place needs none
# of them. The rarer readings (parts 65-* on) are Calc.timeMoreParts, which
# those open on the first question with their words. The code of the place
# names (58-*) is a string of its own, Calc.placeParts: a name check needs
# it, not the readings; their tables (57-*) are texts lifted on their own,
# and the script's own search of them (58-places-search.js) a string,
# Calc.placeSearchParts, which they run only where the host can't search.
#
# The script's own reading of units, words, values and amounts (20-units.js,
# 40-lexer.js, 45-values.js and 50-* to 53-*) is Calc.readingParts, which
# 80-read.js opens on the first question that no reader before it answers,
# and on the rest of the reading's first need (81-*) or the first running
# sum: a time of day in a place needs none of it. It goes in where its last
# part would. So do speeds, ages and public holidays (72-* to 74-*),
# Calc.everydayParts, which the gate in 59-everyday-gate.js opens on the
# first question that may be one of them. Money (30-*, 35-*) stays in the script as it is: run from a
# string, it costs every other question more than it saves a time of day.
#
# Parts of their own that most questions never run are strings too, each
# run by stand-ins for its functions on their first call (Calc.later): the
# products and powers of units and fuel economies (21-*,
# Calc.unitProductParts, stand-ins in
# 20-units.js), the currency names past the everyday ones (31-*,
# Calc.moneyNameParts, in 30-money.js), the rarer work on values (46-*, Calc.valueMoreParts, in
# 45-values.js), what the functions do (54-*, Calc.functionCallParts, in
# 53-functions.js), the parser's rarer operations and readings (55-*,
# Calc.parserMoreParts, in 50-parser.js), the rarer amounts and
# conversions (56-amounts-more.js, Calc.amountMoreParts, in 51-amounts.js
# and 52-unit-words.js), the rarest ways of writing them
# (56-amounts-written.js, Calc.writtenAmountParts, in 51-amounts.js), the
# phrasings of whole questions (71-*, Calc.phrasingParts, in 70-phrases.js),
# the holidays' rules and data (75-*, Calc.holidayLibraryParts, run from
# 74-holidays.js), what few questions need of the reading (81-*,
# Calc.readMoreParts, in 80-read.js) and the running sums (85-*,
# Calc.sumParts, in 84-sums-gate.js).
#
# A part that is one strict function run at once, as nearly all are
# ("(function (Calc) { "use strict"; ... })(Calc);"), goes in as a block of
# its own in strict mode, its variables declared with let: the script engine
# reads the code of a function once more when it first runs it, so every
# part would be read twice at load; a block is read once. Its variables stay
# its own as long as it declares them at its top level (a test holds the
# global object to Calc and Tallyvane).
#
# A text most questions never read goes in as a single-quoted literal
# marked /*text*/: the script's host takes it out of what the script engine
# reads at load and hands it over when the script reaches it (ScriptTexts);
# any other loader reads the literal as it is.
function(lifted_text var)
    set(body "${${var}}")
    string(REPLACE "\\" "\\\\" body "${body}")
    string(REPLACE "'" "\\'" body "${body}")
    string(REPLACE "\r" "\\r" body "${body}")
    string(REPLACE "\n" "\\n" body "${body}")
    set(${var} "/*text*/'${body}'" PARENT_SCOPE)
endfunction()

function(deferred_function var fn url)
    set(body "${${var}}//# sourceURL=${url}\n")
    lifted_text(body)
    set(${var} "Calc.${fn} = function () {\n  (0, eval)(${body});\n};\n" PARENT_SCOPE)
endfunction()

# The parts run on their first need: the function of Calc that runs each,
# and the name the script engine reports its code by.
set(first_need_21-unit-products unitProductParts calc-unit-products.js)
set(first_need_31-money-names moneyNameParts calc-money-names.js)
set(first_need_46-values-more valueMoreParts calc-values-more.js)
set(first_need_54-function-calls functionCallParts calc-function-calls.js)
set(first_need_55-parser-more parserMoreParts calc-parser-more.js)
set(first_need_56-amounts-more amountMoreParts calc-amounts-more.js)
set(first_need_56-amounts-written writtenAmountParts calc-amounts-written.js)
set(first_need_58-places placeParts calc-places.js)
set(first_need_58-places-search placeSearchParts calc-places-search.js)
set(first_need_71-phrasings phrasingParts calc-phrasings.js)
set(first_need_75-holiday-library holidayLibraryParts calc-holiday-library.js)
set(first_need_81-read-more readMoreParts calc-read-more.js)
set(first_need_85-sums sumParts calc-sums.js)
# The parts of Calc.readingParts, in their order.
set(reading_parts 20-units 40-lexer 45-values 50-parser 51-amounts 52-unit-words 53-functions)
# The parts of Calc.everydayParts (speeds, ages, public holidays), in their order.
set(everyday_parts 72-speeds 73-ages 74-holidays)

# The public holidays' rules (ISC, with helpers under MIT) and data (CC
# BY-SA 3.0) are bundled in the script; their licences are
# resources/licences/holidays.txt.
set(text "// SPDX-License-Identifier: MIT AND ISC AND CC-BY-SA-3.0\n")
set(reading "")
set(everyday "")
set(deferred "")
set(dates "")
set(more "")
foreach(part IN LISTS PARTS)
    file(READ "${part}" body)
    string(REGEX REPLACE "(^|\n)[ \t]*//[^\n]*" "\\1" body "${body}")
    # A part that is one strict function run at once goes in as a block (see
    # above); its lines stay where they were.
    if(body MATCHES "^(.*)\n\\(function \\(Calc(, global)?\\) {\n  \"use strict\";\n(.*)\n}\\)\\(Calc(, globalThis)?\\);(\n*)$")
        set(before "${CMAKE_MATCH_1}")
        set(open "{")
        if(CMAKE_MATCH_2)
            set(open "{ let global = globalThis;")
        endif()
        set(inner "${CMAKE_MATCH_3}")
        set(after "${CMAKE_MATCH_5}")
        string(REPLACE "\n  var " "\n  let " inner "${inner}")
        string(REPLACE "\n  for (var " "\n  for (let " inner "${inner}")
        set(body "\"use strict\";${before}\n${open}\n\n${inner}\n}${after}")
    endif()
    # A table written as a template literal ("var T = `\n...`;", with no
    # substitutions or escapes) goes in as a quoted string, which the script
    # engine reads faster, marked as a text to lift where it is not in a
    # part kept as a string; the part's indentation can then go too.
    while(body MATCHES "= `(\n[^`$\\']*)`;")
        set(table "${CMAKE_MATCH_1}")
        string(REPLACE "\n" "\\n" quoted "${table}")
        string(REPLACE "= `${table}`;" "= /*text*/'${quoted}';" body "${body}")
    endwhile()
    # Indentation is left out too, as the script engine reads it space by
    # space; not in a part with template literals or strings continued on
    # the next line, where the spaces that start a line are text.
    if(NOT body MATCHES "`" AND NOT body MATCHES "\\\\\n")
        string(REGEX REPLACE "\n[ \t]+" "\n" body "${body}")
    endif()
    # Data tables as JSON in a literal of their own line ("  rates: '{...}',").
    string(REGEX REPLACE "(\n[ \t]*[A-Za-z_$][A-Za-z0-9_$]*: )'{\"" "\\1/*text*/'{\"" body "${body}")
    get_filename_component(name "${part}" NAME)
    # A part run on its first need, as a function of Calc.
    get_filename_component(stem "${part}" NAME_WE)
    if(DEFINED "first_need_${stem}")
        list(GET "first_need_${stem}" 0 fn)
        list(GET "first_need_${stem}" 1 url)
        deferred_function(body ${fn} ${url})
        string(APPEND text "// ---- ${name}\n${body}")
        continue()
    endif()
    if(name STREQUAL "20-units.js" AND DEFINED UNIT_TABLES)
        file(READ "${UNIT_TABLES}" tables)
        lifted_text(tables)
        string(APPEND text "Calc.unitTables = ${tables};\n")
    endif()
    list(FIND everyday_parts "${stem}" at)
    if(at GREATER -1)
        string(APPEND everyday "// ---- ${name}\n${body}\n")
        list(GET everyday_parts -1 last)
        if(stem STREQUAL last)
            deferred_function(everyday everydayParts calc-everyday.js)
            string(APPEND text "${everyday}")
        endif()
        continue()
    endif()
    list(FIND reading_parts "${stem}" at)
    if(at GREATER -1)
        string(APPEND reading "// ---- ${name}\n${body}\n")
        list(GET reading_parts -1 last)
        if(stem STREQUAL last)
            deferred_function(reading readingParts calc-reading.js)
            string(APPEND text "${reading}")
        endif()
        continue()
    endif()
    if(name MATCHES "^64-")
        string(APPEND dates "// ---- ${name}\n${body}\n")
        continue()
    endif()
    if(name MATCHES "^6[5-9]-")
        string(APPEND more "// ---- ${name}\n${body}\n")
        continue()
    endif()
    if(name MATCHES "^6[0-9]-")
        string(APPEND deferred "// ---- ${name}\n${body}\n")
        continue()
    endif()
    if(NOT deferred STREQUAL "")
        deferred_function(deferred timeParts calc-time.js)
        deferred_function(dates timeDateParts calc-time-dates.js)
        deferred_function(more timeMoreParts calc-time-more.js)
        string(APPEND text "${deferred}${dates}${more}")
        set(deferred "")
        set(dates "")
        set(more "")
    endif()
    string(APPEND text "// ---- ${name}\n${body}\n")
endforeach()
if(NOT deferred STREQUAL "")
    deferred_function(deferred timeParts calc-time.js)
    deferred_function(dates timeDateParts calc-time-dates.js)
    deferred_function(more timeMoreParts calc-time-more.js)
    string(APPEND text "${deferred}${dates}${more}")
endif()
set(tmp "${OUT}.tmp")
file(WRITE "${tmp}" "${text}")
file(COPY_FILE "${tmp}" "${OUT}" ONLY_IF_DIFFERENT)
file(REMOVE "${tmp}")
