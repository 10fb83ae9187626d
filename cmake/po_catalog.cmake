# Turns one gettext catalog into a C++ table of CatalogEntry (cli/translation.h):
#   cmake -DPO=cli/po/en.po -DLANGUAGE=en -DOUTPUT=catalog_en.cpp -P po_catalog.cmake
# A .po file's strings are C string literals already (the same escapes), so
# each msgid and msgstr goes into the table as written, its lines as adjacent
# literals. The header entry (msgid ""), untranslated and fuzzy entries are left
# out, as msgfmt leaves them out; plural forms and contexts are not used here.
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
set(fuzzy OFF)
set(line_number 0)

macro(flush_entry)
  if(state STREQUAL "msgstr" AND NOT id_text STREQUAL "" AND NOT str_text STREQUAL "" AND NOT fuzzy)
    string(APPEND entries "    {${id},\n     ${str}},\n")
    math(EXPR count "${count} + 1")
  elseif(state STREQUAL "msgid")
    message(FATAL_ERROR "${PO}:${line_number}: a msgid without its msgstr")
  endif()
  set(state "")
  set(id "")
  set(id_text "")
  set(str "")
  set(str_text "")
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
    if(state STREQUAL "msgstr")
      flush_entry()
    endif()
    if(line MATCHES "^#,.*fuzzy")
      set(fuzzy ON)
    endif()
  elseif(line MATCHES "^msgid ")
    if(state STREQUAL "msgstr")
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
    else()
      message(FATAL_ERROR "${PO}:${line_number}: a string outside an entry")
    endif()
  else()
    # msgctxt, msgid_plural, msgstr[N]: the tool's texts need none of them.
    message(FATAL_ERROR "${PO}:${line_number}: not supported here: ${line}")
  endif()
endwhile()
flush_entry()
if(count EQUAL 0)
  # A catalog not yet translated at all: C++ has no empty array.
  set(entries "    {\"\", \"\"},\n")
endif()

set(content "// Made from ${LANGUAGE}.po by cmake/po_catalog.cmake at build time; edit the .po file.
#include \"cli/translation.h\"

namespace {

const CatalogEntry entries[] = {
${entries}};

}  // namespace

extern const Catalog QUORVEL_CATALOG_${LANGUAGE};
const Catalog QUORVEL_CATALOG_${LANGUAGE} = {\"${LANGUAGE}\", entries, ${count}};
")
file(WRITE "${OUTPUT}" "${content}")
