# Turns the gettext catalogs into packed tables built into the programs
# (report/translation.h):
#   cmake -DPO_DIR=report/po -DLANGUAGES=en|de -DWORK_DIR=build/report -DOUTPUT=catalogs.cpp -P po_catalog.cmake
# Every catalog's msgids (the Spanish texts) are gathered once, in the order the
# catalogs give them, and each catalog keeps only its translations in that
# order; the Spanish texts and each language's are packed with DEFLATE, so a
# program carries them small and unpacks the one language it speaks
# (lib/inflate.h). The header entry (msgid ""), untranslated and fuzzy entries
# are left out, as msgfmt leaves them out. A text with plural forms
# (msgid_plural, msgstr[0], msgstr[1]...) keeps its forms, and the header's
# Plural-Forms expression (C syntax, as gettext writes it) becomes the catalog's
# function that picks a form; contexts are not used here.
# Texts are never put in CMake lists: their semicolons would split them.

string(REPLACE "|" ";" LANGUAGES "${LANGUAGES}")
string(ASCII 1 FORM_END)    # ends each form of a text (a NUL in the unpacked table)
string(ASCII 2 ENTRY_END)   # ends each text's forms
string(ASCII 3 BACKSLASH)   # stands for an escaped backslash while the others are undone

# `out` from the inside of a .po string: its C escapes undone.
function(unescape text out)
  string(REPLACE "\\\\" "${BACKSLASH}" text "${text}")
  string(REPLACE "\\n" "\n" text "${text}")
  string(REPLACE "\\t" "\t" text "${text}")
  string(REPLACE "\\\"" "\"" text "${text}")
  if(text MATCHES "\\\\")
    message(FATAL_ERROR "${PO}: an escape other than \\n, \\t, \\\" or \\\\ in: ${text}")
  endif()
  string(REPLACE "${BACKSLASH}" "\\" text "${text}")
  set(${out} "${text}" PARENT_SCOPE)
endfunction()

set(keys "")            # every text's key, in first-seen order (keys are hex, safe in a list)

# Reads one catalog: for each translated entry, entry_<language>_<key> holds its forms.
function(read_catalog language)
  set(PO "${PO_DIR}/${language}.po")
  file(READ "${PO}" text)
  string(REPLACE "\r" "" text "${text}")
  string(APPEND text "\n")
  set(plural_expression "n != 1")
  string(REGEX MATCH "\"Plural-Forms:[^\n]*plural=([^;\n\"]+)" plural_header "${text}")
  if(plural_header)
    set(plural_expression "${CMAKE_MATCH_1}")
  endif()
  set(plural_${language} "${plural_expression}" PARENT_SCOPE)

  set(state "")
  set(id "")
  set(plural "")
  set(form_count 0)
  set(fuzzy OFF)
  set(line_number 0)
  set(count 0)

  macro(flush_entry)
    if((state STREQUAL "msgstr" OR state STREQUAL "form") AND NOT id STREQUAL "" AND NOT fuzzy)
      set(all_forms ON)
      set(forms "")
      math(EXPR last_form "${form_count} - 1")
      foreach(k RANGE ${last_form})
        if(form_${k} STREQUAL "")
          set(all_forms OFF)
        endif()
        unescape("${form_${k}}" form_text)
        string(APPEND forms "${form_text}${FORM_END}")
      endforeach()
      if(all_forms)
        unescape("${id}" id_text)
        unescape("${plural}" plural_text)
        string(MD5 key "${id_text}${FORM_END}${plural_text}")
        set(key "k${key}")
        set(spanish_${key} "${id_text}${FORM_END}${plural_text}${FORM_END}" PARENT_SCOPE)
        set(entry_${language}_${key} "${forms}" PARENT_SCOPE)
        list(APPEND keys ${key})
        math(EXPR count "${count} + 1")
      endif()
    elseif(state STREQUAL "msgid" OR state STREQUAL "msgid_plural")
      message(FATAL_ERROR "${PO}:${line_number}: a msgid without its msgstr")
    endif()
    set(state "")
    set(id "")
    set(plural "")
    set(form_count 0)
    set(fuzzy OFF)
  endmacro()

  # Sets `inner` from the quoted string "..." in `candidate`, or fails.
  macro(take_literal)
    string(STRIP "${candidate}" literal)
    string(LENGTH "${literal}" length)
    string(REGEX MATCH "^\"([^\"\\\\]|\\\\[^\n])*\"$" valid "${literal}")
    if(NOT valid OR length LESS 2)
      message(FATAL_ERROR "${PO}:${line_number}: not a quoted string: ${candidate}")
    endif()
    math(EXPR inner_length "${length} - 2")
    string(SUBSTRING "${literal}" 1 ${inner_length} inner)
  endmacro()

  while(NOT text STREQUAL "")
    string(FIND "${text}" "\n" end)
    string(SUBSTRING "${text}" 0 ${end} line)
    math(EXPR end "${end} + 1")
    string(SUBSTRING "${text}" ${end} -1 text)
    math(EXPR line_number "${line_number} + 1")
    string(STRIP "${line}" line)

    if(line STREQUAL "")
      flush_entry()
    elseif(line MATCHES "^#~")
      # An obsolete entry, kept by the tools for reference.
    elseif(line MATCHES "^#")
      if(state STREQUAL "msgstr" OR state STREQUAL "form")
        flush_entry()
      endif()
      if(line MATCHES "^#,.*fuzzy")
        set(fuzzy ON)
      endif()
    elseif(line MATCHES "^msgid_plural ")
      if(NOT state STREQUAL "msgid")
        message(FATAL_ERROR "${PO}:${line_number}: a msgid_plural without its msgid")
      endif()
      string(SUBSTRING "${line}" 13 -1 candidate)
      take_literal()
      set(state msgid_plural)
      set(plural "${inner}")
    elseif(line MATCHES "^msgstr\\[([0-9]+)\\] ")
      set(k "${CMAKE_MATCH_1}")
      if(NOT (state STREQUAL "msgid_plural" OR state STREQUAL "form") OR NOT k EQUAL form_count)
        message(FATAL_ERROR "${PO}:${line_number}: msgstr[${k}] out of place")
      endif()
      string(FIND "${line}" "]" bracket)
      math(EXPR bracket "${bracket} + 1")
      string(SUBSTRING "${line}" ${bracket} -1 candidate)
      take_literal()
      set(state form)
      set(form_${k} "${inner}")
      math(EXPR form_count "${form_count} + 1")
    elseif(line MATCHES "^msgid ")
      if(state STREQUAL "msgstr" OR state STREQUAL "form")
        flush_entry()
      endif()
      string(SUBSTRING "${line}" 6 -1 candidate)
      take_literal()
      set(state msgid)
      set(id "${inner}")
    elseif(line MATCHES "^msgstr ")
      if(NOT state STREQUAL "msgid")
        message(FATAL_ERROR "${PO}:${line_number}: a msgstr without its msgid")
      endif()
      string(SUBSTRING "${line}" 7 -1 candidate)
      take_literal()
      set(state msgstr)
      set(form_0 "${inner}")
      set(form_count 1)
    elseif(line MATCHES "^\"")
      set(candidate "${line}")
      take_literal()
      if(state STREQUAL "msgid")
        string(APPEND id "${inner}")
      elseif(state STREQUAL "msgid_plural")
        string(APPEND plural "${inner}")
      elseif(state STREQUAL "msgstr" OR state STREQUAL "form")
        math(EXPR k "${form_count} - 1")
        string(APPEND form_${k} "${inner}")
      else()
        message(FATAL_ERROR "${PO}:${line_number}: a string outside an entry")
      endif()
    else()
      # msgctxt: the tool's texts need none.
      message(FATAL_ERROR "${PO}:${line_number}: not supported here: ${line}")
    endif()
  endwhile()
  flush_entry()
  set(keys "${keys}" PARENT_SCOPE)
endfunction()

# Packs `content` into the C++ array `name` (the DEFLATE stream alone, without
# gzip's header and its time) and appends it to `arrays`; `size_var` gets the
# unpacked size.
function(pack name content size_var)
  set(plain "${WORK_DIR}/${name}.txt")
  set(packed "${WORK_DIR}/${name}.gz")
  file(WRITE "${plain}" "${content}")
  file(REMOVE "${packed}")
  file(ARCHIVE_CREATE OUTPUT "${packed}" PATHS "${plain}" FORMAT raw COMPRESSION GZip COMPRESSION_LEVEL 9)
  file(READ "${packed}" hex HEX)
  string(LENGTH "${hex}" hex_length)
  string(SUBSTRING "${hex}" 0 8 header)
  if(NOT header STREQUAL "1f8b0800" OR hex_length LESS 56)
    message(FATAL_ERROR "${packed}: not a gzip stream without names")
  endif()
  math(EXPR stream_length "${hex_length} - 20 - 16")
  string(SUBSTRING "${hex}" 20 ${stream_length} stream)
  math(EXPR size_at "${hex_length} - 8")
  string(SUBSTRING "${hex}" ${size_at} 8 size_hex)
  string(REGEX REPLACE "^(..)(..)(..)(..)$" "0x\\4\\3\\2\\1" size_hex "${size_hex}")
  math(EXPR size "${size_hex}")
  string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," stream "${stream}")
  string(REGEX REPLACE "((0x..,){24})" "\\1\n    " stream "${stream}")
  set(${size_var} ${size} PARENT_SCOPE)
  set(arrays "${arrays}const unsigned char ${name}[] = {\n    ${stream}};\n\n" PARENT_SCOPE)
endfunction()

foreach(language IN LISTS LANGUAGES)
  read_catalog(${language})
endforeach()
list(REMOVE_DUPLICATES keys)

set(arrays "")
set(spanish "")
foreach(key IN LISTS keys)
  string(APPEND spanish "${spanish_${key}}")
endforeach()
pack(spanish_texts "${spanish}" spanish_size)

set(functions "")
set(table "")
foreach(language IN LISTS LANGUAGES)
  set(texts "")
  foreach(key IN LISTS keys)
    if(DEFINED entry_${language}_${key})
      string(APPEND texts "${entry_${language}_${key}}")
    endif()
    string(APPEND texts "${ENTRY_END}")
  endforeach()
  pack(texts_${language} "${texts}" size_${language})
  string(APPEND functions "std::size_t pluralForm_${language}(unsigned long n) {\n  (void)n;\n  return static_cast<std::size_t>(${plural_${language}});\n}\n\n")
  string(APPEND table "    {\"${language}\", {texts_${language}, sizeof texts_${language}, ${size_${language}}}, pluralForm_${language}},\n")
endforeach()

file(WRITE "${OUTPUT}.new" "// Made from report/po/*.po by cmake/po_catalog.cmake at build time; edit the .po files.
#include \"report/translation.h\"

namespace {

${arrays}// Each header's Plural-Forms.
${functions}const PackedCatalog catalogs[] = {
${table}};

}  // namespace

PackedTexts packedSpanishTexts() { return {spanish_texts, sizeof spanish_texts, ${spanish_size}}; }

std::span<const PackedCatalog> packedCatalogs() { return catalogs; }
")
file(COPY_FILE "${OUTPUT}.new" "${OUTPUT}" ONLY_IF_DIFFERENT)
file(REMOVE "${OUTPUT}.new")
