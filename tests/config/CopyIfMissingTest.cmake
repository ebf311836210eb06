# SPDX-License-Identifier: GPL-3.0-or-later
# Runs data/CopyIfMissing.cmake (SCRIPT) in a scratch folder (WORK): the first build copies the
# shipped settings and language files, a later build adds only what is missing and leaves every
# file the user has changed exactly as it is, even when the shipped version changed too.

if(NOT DEFINED SCRIPT OR NOT DEFINED WORK)
  message(FATAL_ERROR "usage: cmake -DSCRIPT=<CopyIfMissing.cmake> -DWORK=<scratch folder> -P CopyIfMissingTest.cmake")
endif()

set(src "${WORK}/data")
set(dst "${WORK}/build")
file(REMOVE_RECURSE "${WORK}")
file(WRITE "${src}/Lexarium.Ini" "[Application]\r\nLanguage=EN\r\n")
file(WRITE "${src}/LangFiles/Eng_Ger/english_german.lang" "shipped vocabulary")
file(WRITE "${src}/LangFiles/Eng_Ger/en_house.wav" "shipped sound")

function(run_build)
  foreach(item Lexarium.Ini LangFiles absent.file)
    execute_process(COMMAND "${CMAKE_COMMAND}" "-DSOURCE=${src}/${item}" "-DDEST=${dst}/${item}" -P "${SCRIPT}"
                    RESULT_VARIABLE rc OUTPUT_QUIET)
    if(NOT rc EQUAL 0)
      message(FATAL_ERROR "CopyIfMissing failed for ${item}: ${rc}")
    endif()
  endforeach()
endfunction()

function(expect_content file expected)
  if(NOT EXISTS "${file}")
    message(FATAL_ERROR "${file} is missing")
  endif()
  # Compared as hexadecimal: a plain file(READ) drops carriage returns.
  file(READ "${file}" content HEX)
  string(HEX "${expected}" expected_hex)
  if(NOT content STREQUAL expected_hex)
    message(FATAL_ERROR "${file} holds ${content}, expected ${expected_hex}")
  endif()
endfunction()

# First build: everything is copied.
run_build()
expect_content("${dst}/Lexarium.Ini" "[Application]\r\nLanguage=EN\r\n")
expect_content("${dst}/LangFiles/Eng_Ger/english_german.lang" "shipped vocabulary")
expect_content("${dst}/LangFiles/Eng_Ger/en_house.wav" "shipped sound")
if(EXISTS "${dst}/absent.file")
  message(FATAL_ERROR "a source that does not exist produced a file")
endif()

# The user changes the settings and the vocabulary and deletes a sound; the shipped files change
# as well. The rebuild restores the sound and keeps the user's files.
file(WRITE "${dst}/Lexarium.Ini" "[Application]\r\nLanguage=DE\r\n")
file(WRITE "${dst}/LangFiles/Eng_Ger/english_german.lang" "user's vocabulary")
file(REMOVE "${dst}/LangFiles/Eng_Ger/en_house.wav")
file(WRITE "${src}/Lexarium.Ini" "[Application]\r\nLanguage=EN\r\n; newer\r\n")
file(WRITE "${src}/LangFiles/Eng_Ger/english_german.lang" "newer shipped vocabulary")
run_build()
expect_content("${dst}/Lexarium.Ini" "[Application]\r\nLanguage=DE\r\n")
expect_content("${dst}/LangFiles/Eng_Ger/english_german.lang" "user's vocabulary")
expect_content("${dst}/LangFiles/Eng_Ger/en_house.wav" "shipped sound")

file(REMOVE_RECURSE "${WORK}")
