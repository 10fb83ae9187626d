# Turns one gettext catalog into a C++ table of CatalogEntry (report/translation.h):
#   cmake -DPO=report/po/en.po -DLANGUAGE=en -DOUTPUT=catalog_en.cpp -P po_catalog.cmake
# A .po file's strings are C string literals already (the same escapes), so
# each msgid and msgstr goes into the table as written, its lines as adjacent
# literals. The header entry (msgid ""), untranslated and fuzzy entries are left
# out, as msgfmt leaves them out. A text with plural forms (msgid_plural,
# msgstr[0], msgstr[1]...) becomes an entry with its forms, and the header's
# Plural-Forms expression (C syntax, as gettext writes it) the catalog's
# function that picks a form; contexts are not used here.
# Lines are cut by hand: a message's semicolons would split a CMake list.

file(READ "${PO}" text)
string(REPLACE "\r" "" text "${text}")
string(APPEND text "\n")

set(entries "")
set(count 0)
set(state "")       # msgid or msgstr: which string the quoted lines continue
set(id "")          # the literals as written
set(id_text "")     # without their quotes, to tell an empty string
set(str "")
set(str_text "")
set(plural "")      # msgid_plural as written; empty for a text without plural forms
set(plural_text "")
set(form_count 0)   # msgstr[N] seen: form_0, form_1... as written, form_text_N without quotes
set(fuzzy OFF)
set(line_number 0)
set(plural_entries "")  # the arrays of forms, before the table

# The header's "Plural-Forms: nplurals=N; plural=EXPRESSION;": the expression, else n != 1.
set(plural_expression "n != 1")
string(REGEX MATCH "\"Plural-Forms:[^\n]*plural=([^;\n\"]+)" plural_header "${text}")
if(plural_header)
  set(plural_expression "${CMAKE_MATCH_1}")
endif()

macro(flush_entry)
  if(state STREQUAL "msgstr" AND NOT id_text STREQUAL "" AND NOT str_text STREQUAL "" AND NOT fuzzy)
    string(APPEND entries "    {${id},\n     ${str}},\n")
    math(EXPR count "${count} + 1")
  elseif(state STREQUAL "form" AND NOT id_text STREQUAL "" AND NOT fuzzy)
    # Every form translated, or the entry is left out as an untranslated one.
    set(all_forms ON)
    set(forms "")
    math(EXPR last_form "${form_count} - 1")
    foreach(k RANGE ${last_form})
      if(form_text_${k} STREQUAL "")
        set(all_forms OFF)
      endif()
      string(APPEND forms "\n     ${form_${k}},")
    endforeach()
    if(all_forms)
      string(APPEND plural_entries "const char* const forms_${count}[] = {${forms}};\n")
      string(APPEND entries "    {${id},\n     ${form_0},\n     ${plural}, forms_${count}, ${form_count}},\n")
      math(EXPR count "${count} + 1")
    endif()
  elseif(state STREQUAL "msgid" OR state STREQUAL "msgid_plural")
    message(FATAL_ERROR "${PO}:${line_number}: a msgid without its msgstr")
  endif()
  set(state "")
  set(id "")
  set(id_text "")
  set(str "")
  set(str_text "")
  set(plural "")
  set(plural_text "")
  set(form_count 0)
  set(fuzzy OFF)
endmacro()

# Sets `literal` and `inner` from the quoted string "..." in `candidate`, or fails.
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
    set(plural "${literal}")
    set(plural_text "${inner}")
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
    set(form_${k} "${literal}")
    set(form_text_${k} "${inner}")
    math(EXPR form_count "${form_count} + 1")
  elseif(line MATCHES "^msgid ")
    if(state STREQUAL "msgstr" OR state STREQUAL "form")
      flush_entry()
    endif()
    string(SUBSTRING "${line}" 6 -1 candidate)
    take_literal()
    set(state msgid)
    set(id "${literal}")
    set(id_text "${inner}")
  elseif(line MATCHES "^msgstr ")
    if(NOT state STREQUAL "msgid")
      message(FATAL_ERROR "${PO}:${line_number}: a msgstr without its msgid")
    endif()
    string(SUBSTRING "${line}" 7 -1 candidate)
    take_literal()
    set(state msgstr)
    set(str "${literal}")
    set(str_text "${inner}")
  elseif(line MATCHES "^\"")
    set(candidate "${line}")
    take_literal()
    if(state STREQUAL "msgid")
      string(APPEND id "\n     ${literal}")
      string(APPEND id_text "${inner}")
    elseif(state STREQUAL "msgstr")
      string(APPEND str "\n     ${literal}")
      string(APPEND str_text "${inner}")
    elseif(state STREQUAL "msgid_plural")
      string(APPEND plural "\n     ${literal}")
      string(APPEND plural_text "${inner}")
    elseif(state STREQUAL "form")
      math(EXPR k "${form_count} - 1")
      string(APPEND form_${k} "\n     ${literal}")
      string(APPEND form_text_${k} "${inner}")
    else()
      message(FATAL_ERROR "${PO}:${line_number}: a string outside an entry")
    endif()
  else()
    # msgctxt: the tool's texts need none.
    message(FATAL_ERROR "${PO}:${line_number}: not supported here: ${line}")
  endif()
endwhile()
flush_entry()
if(count EQUAL 0)
  # A catalog not yet translated at all: C++ has no empty array.
  set(entries "    {\"\", \"\"},\n")
endif()

set(content "// Made from ${LANGUAGE}.po by cmake/po_catalog.cmake at build time; edit the .po file.
#include \"report/translation.h\"

namespace {

${plural_entries}
const CatalogEntry entries[] = {
${entries}};

// The header's Plural-Forms.
std::size_t pluralForm(unsigned long n) {
  (void)n;
  return static_cast<std::size_t>(${plural_expression});
}

}  // namespace

extern const Catalog QUORVEL_CATALOG_${LANGUAGE};
const Catalog QUORVEL_CATALOG_${LANGUAGE} = {\"${LANGUAGE}\", entries, ${count}, pluralForm};
")
file(WRITE "${OUTPUT}" "${content}")
