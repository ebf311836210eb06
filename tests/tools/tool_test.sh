#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Runs lexarium-tool end to end: encode -> decode -> show round trips, refusals and damaged files.
# Usage: tool_test.sh TOOL CASE [SOURCE_DIR]
#   (CASE: roundtrip, show, refusals, damaged, usage, anyscript, resave, speech; resave needs SOURCE_DIR)
#   (CASE: roundtrip, show, refusals, damaged, usage, anyscript, resave; resave needs SOURCE_DIR)
#   (CASE: import, export, stats, merge; import needs SOURCE_DIR)
set -u

TOOL="$(realpath "$1")"
CASE="$2"
SOURCE_DIR="${3:+$(realpath "$3")}"
WORK="$(mktemp -d)"
trap 'rm -rf "$WORK"' EXIT
cd "$WORK" || exit 1
# A tool that counts as installed keeps its files in the user's folders: here, the test's own.
export XDG_CONFIG_HOME="$WORK/xdg/config" XDG_DATA_HOME="$WORK/xdg/data" XDG_CACHE_HOME="$WORK/xdg/cache"

failures=0
fail() {
  echo "FAIL: $*" >&2
  failures=$((failures + 1))
}

# run EXPECTED_EXIT ARGS... : runs the tool, keeping stdout in out.txt and stderr in err.txt.
run() {
  local expected="$1"
  shift
  "$TOOL" "$@" >out.txt 2>err.txt
  local rc=$?
  [ "$rc" -eq "$expected" ] || fail "lexarium-tool $* exited $rc, expected $expected (stderr: $(cat err.txt))"
}

expect_one_error_line() {
  local lines
  lines=$(wc -l <err.txt)
  [ "$lines" -eq 1 ] || fail "$1: expected one line on stderr, got $lines: $(cat err.txt)"
  [ ! -s out.txt ] || fail "$1: expected nothing on stdout, got: $(cat out.txt)"
}

# The worked example of a language file, as UTF-8 text with LF line ends.
write_example() {
  cat >"$1" <<'EOF'
[General]
English@German
[1]
0=house@Haus# @ *
1=tree@Baum#\LangFiles\Eng_Ger\tree.wav@\LangFiles\Eng_Ger\baum.wav§
2=cat@Katze#\LangFiles\Eng_Ger\cat.wav@\LangFiles\Eng_Ger\katze.wav
[3]
0=to go@gehen# @ *
EOF
}

# Sets byte OFFSET of FILE to another value.
damage_byte() {
  local file="$1" offset="$2" old
  old=$(od -An -tu1 -j"$offset" -N1 "$file" | tr -d ' ')
  printf "\\$(printf '%03o' $((old ^ 1)))" | dd of="$file" bs=1 seek="$offset" conv=notrunc status=none
}

case_roundtrip() {
  write_example example.txt
  run 0 encode example.txt example.lang
  [ -s example.lang ] || fail "encode wrote no file"
  run 0 decode example.lang
  cmp -s out.txt example.txt || fail "decode does not give the encoded text back: $(diff example.txt out.txt)"

  # CR LF line ends and a missing final line end give the same coded file.
  sed 's/$/\r/' example.txt | head -c -2 >example-crlf.txt
  run 0 encode example-crlf.txt example-crlf.lang
  cmp -s example.lang example-crlf.lang || fail "CR LF text codes differently from LF text"

  # Decoding and encoding again reproduces the file byte for byte.
  "$TOOL" decode example.lang >again.txt
  run 0 encode again.txt again.lang
  cmp -s example.lang again.lang || fail "decode then encode changes the file"

  # Windows-1252 letters, the euro sign and typographic quotes travel both ways; empty lines stay.
  printf 'caf\xc3\xa9 \xe2\x82\xac \xe2\x80\x9cK\xc3\xa4se\xe2\x80\x9d\n\n\xc2\xa7 \xc3\xbf\n' >latin.txt
  run 0 encode latin.txt latin.lang
  # Marker, 13 + 0 + 3 single-byte characters, three CR LF and the check byte.
  [ "$(wc -c <latin.lang)" -eq 24 ] || fail "latin.lang should hold 24 bytes, has $(wc -c <latin.lang)"
  run 0 decode latin.lang
  cmp -s out.txt latin.txt || fail "Windows-1252 letters do not come back: $(od -c out.txt)"

  # An empty text file is a coded file without lines.
  : >empty.txt
  run 0 encode empty.txt empty.lang
  run 0 decode empty.lang
  [ ! -s out.txt ] || fail "a coded file without lines decodes to text"

  # encode replaces an existing file.
  run 0 encode latin.txt example.lang
  run 0 decode example.lang
  cmp -s out.txt latin.txt || fail "encode did not replace the existing file"
}

case_show() {
  write_example example.txt
  "$TOOL" encode example.txt example.lang || fail "encode failed"
  run 0 show example.lang
  cat >expected.json <<'EOF'
{
  "lang1": "English",
  "lang2": "German",
  "lessons": [
    {
      "number": 1,
      "pairs": [
        {"number": 0, "word1": "house", "word2": "Haus", "wave1": " ", "wave2": " ", "use": true, "inExercise": false},
        {"number": 1, "word1": "tree", "word2": "Baum", "wave1": "\\LangFiles\\Eng_Ger\\tree.wav", "wave2": "\\LangFiles\\Eng_Ger\\baum.wav", "use": true, "inExercise": true},
        {"number": 2, "word1": "cat", "word2": "Katze", "wave1": "\\LangFiles\\Eng_Ger\\cat.wav", "wave2": "\\LangFiles\\Eng_Ger\\katze.wav", "use": false, "inExercise": false}
      ]
    },
    {
      "number": 3,
      "pairs": [
        {"number": 0, "word1": "to go", "word2": "gehen", "wave1": " ", "wave2": " ", "use": true, "inExercise": false}
      ]
    }
  ]
}
EOF
  cmp -s out.txt expected.json || fail "show of the example: $(diff expected.json out.txt)"

  # Lessons and pairs come out in ascending order whatever the file's order; texts are UTF-8
  # and escaped; a lesson without pairs has an empty list.
  printf '[General]\n\xc3\x84pfel@Fran\xc3\xa7ais\n[9]\n[2]\n4=a\tb@c\x01d# @ *\n1=\xe2\x82\xac@x#y@z\n' >order.txt
  "$TOOL" encode order.txt order.lang || fail "encode of order.txt failed"
  run 0 show order.lang
  cat >expected.json <<'EOF'
{
  "lang1": "Äpfel",
  "lang2": "Français",
  "lessons": [
    {
      "number": 2,
      "pairs": [
        {"number": 1, "word1": "€", "word2": "x", "wave1": "y", "wave2": "z", "use": false, "inExercise": false},
        {"number": 4, "word1": "a\tb", "word2": "c\u0001d", "wave1": " ", "wave2": " ", "use": true, "inExercise": false}
      ]
    },
    {
      "number": 9,
      "pairs": []
    }
  ]
}
EOF
  cmp -s out.txt expected.json || fail "show of order.lang: $(diff expected.json out.txt)"

  # A lesson's name, a setting of the header block, is printed as "name", unescaped; a lesson
  # without one has no "name".
  printf '[Lexarium]\nLesson3=Er sagte \\qja\\q \xc3\xa4 \\\\\n[General]\nE@G\n[1]\n0=a@b# @ *\n[3]\n0=c@d# @ *\n' >named.txt
  "$TOOL" encode named.txt named.lang || fail "encode of named.txt failed"
  run 0 show named.lang
  cat >expected.json <<'EOF'
{
  "lang1": "E",
  "lang2": "G",
  "lessons": [
    {
      "number": 1,
      "pairs": [
        {"number": 0, "word1": "a", "word2": "b", "wave1": " ", "wave2": " ", "use": true, "inExercise": false}
      ]
    },
    {
      "number": 3,
      "name": "Er sagte \"ja\" ä \\",
      "pairs": [
        {"number": 0, "word1": "c", "word2": "d", "wave1": " ", "wave2": " ", "use": true, "inExercise": false}
      ]
    }
  ]
}
EOF
  cmp -s out.txt expected.json || fail "show of named.lang: $(diff expected.json out.txt)"

  # An invalid integer: exit 1 and the conversion error's own text.
  printf '[General]\nE@G\n[1]\n0=a@b# @ *\n[x]\n' >badnumber.txt
  "$TOOL" encode badnumber.txt badnumber.lang || fail "encode of badnumber.txt failed"
  run 1 show badnumber.lang
  [ "$(cat err.txt)" = "'x' is not a valid integer value" ] || fail "show [x]: stderr is '$(cat err.txt)'"
  [ ! -s out.txt ] || fail "show [x] printed JSON"
  printf '[General]\nE@G\n[1]\nq=a@b# @ *\n' >badpair.txt
  "$TOOL" encode badpair.txt badpair.lang || fail "encode of badpair.txt failed"
  run 1 show badpair.lang
  [ "$(cat err.txt)" = "'q' is not a valid integer value" ] || fail "show bad pair: stderr is '$(cat err.txt)'"

  # A file in the program's own order is shown as it is read, any other after loading it: the
  # same pairs in another order show alike, and an error past the first lesson prints nothing.
  write_example example.txt
  "$TOOL" encode example.txt example.lang || fail "encode failed"
  "$TOOL" show example.lang >in-order.json || fail "show of the example failed"
  printf '[General]\nEnglish@German\n[3]\n0=to go@gehen# @ *\n[1]\n2=cat@Katze#\\LangFiles\\Eng_Ger\\cat.wav@\\LangFiles\\Eng_Ger\\katze.wav\n0=house@Haus# @ *\n1=tree@Baum#\\LangFiles\\Eng_Ger\\tree.wav@\\LangFiles\\Eng_Ger\\baum.wav\xc2\xa7\n' >reordered.txt
  "$TOOL" encode reordered.txt reordered.lang || fail "encode of reordered.txt failed"
  run 0 show reordered.lang
  cmp -s out.txt in-order.json || fail "the same pairs in another order show otherwise: $(diff in-order.json out.txt)"
  printf '[General]\nE@G\n[1]\n0=a@b# @ *\n[2]\n0=c@d# @ *\n1=e@f# @ *\n[y]\n' >late.txt
  "$TOOL" encode late.txt late.lang || fail "encode of late.txt failed"
  run 1 show late.lang
  [ ! -s out.txt ] || fail "show of a file with a late error printed JSON"
}

case_refusals() {
  # Line 3 holds a byte that is no UTF-8.
  printf 'one\ntwo\nthr\xc5e\nfour\n' >broken.txt
  run 1 encode broken.txt broken.lang
  expect_one_error_line "invalid UTF-8"
  grep -q 'line 3' err.txt || fail "the refusal does not name line 3: $(cat err.txt)"
  grep -q '0xC5' err.txt || fail "the refusal does not name the byte: $(cat err.txt)"
  [ ! -e broken.lang ] || fail "a refused encode wrote a file"

  # A refused encode leaves an existing file as it was.
  write_example example.txt
  "$TOOL" encode example.txt keep.lang || fail "encode failed"
  cp keep.lang keep.before
  run 1 encode broken.txt keep.lang
  cmp -s keep.lang keep.before || fail "a refused encode changed the existing file"

  local what text
  while IFS='|' read -r what text; do
    printf "ok\\n$text\\n" >refused.txt
    run 1 encode refused.txt refused.lang
    expect_one_error_line "$what"
    grep -q 'line 2' err.txt || fail "$what: the refusal does not name line 2: $(cat err.txt)"
    [ ! -e refused.lang ] || fail "$what: a refused encode wrote a file"
  done <<'EOF'
invalid UTF-8|a\xc3
overlong zero byte|a\xc0\x80b
surrogate|a\xed\xa0\x80
double quote|say "hi"
stray carriage return|a\rb
zero byte|a\000b
EOF

  # In a language file, a lesson's line is refused when it is blank or its words would not read
  # back; the message names the line and, for the words, the character.
  local line character
  while IFS='|' read -r what line character text; do
    printf "[General]\nE@G\n[1]\n0=a@b# @ *\n$text" >pairs.txt
    run 1 encode pairs.txt pairs.lang
    expect_one_error_line "$what"
    grep -q "line $line" err.txt || fail "$what: the refusal does not name line $line: $(cat err.txt)"
    [ -z "$character" ] || grep -qF "$character" err.txt ||
      fail "$what: the refusal does not name $character: $(cat err.txt)"
    [ ! -e pairs.lang ] || fail "$what: a refused encode wrote a file"
  done <<'EOF'
hash in the first word|5|'#' at column 4|1=C#@Cis# @ *\n
no hash at all|6||1=c@d# @ *\n2=house\n
blank line between pairs|5||\n1=c@d# @ *\n
blank line ending the last lesson|6||[2]\n\n
EOF
  # Behind a declared escape, reserved characters pass escaped; a line not escaped as the
  # program writes it is refused.
  printf '[Lexarium]\nEncoding=UTF-8\nEscape=\\\n[General]\nE@G\n[1]\n0=C\\#@Cis\\\\# @ *\n' >escaped.txt
  run 0 encode escaped.txt escaped.lang
  "$TOOL" show escaped.lang | grep -qF '"word1": "C#", "word2": "Cis\\"' || fail "escaped words: $("$TOOL" show escaped.lang)"
  printf '[Lexarium]\nEscape=\\\n[General]\nE@G\n[1]\n0=a\\*b@c# @ *\n' >loose.txt
  run 1 encode loose.txt loose.lang
  expect_one_error_line "a needless escape"
  [ ! -e loose.lang ] || fail "a refused encode wrote a file"

  # Lines that read back as written pass: an empty first word, "@" in the second word, "#" and
  # "@" in the waves; blank lines outside a lesson and in files that are no language file too.
  printf '\n[General]\nE@G\n[1]\n0=@b# @ *\n1=a@b@c#x#y@z@w\n2=a@b#*\n' >fine.txt
  run 0 encode fine.txt fine.lang
  run 0 decode fine.lang
  cmp -s out.txt fine.txt || fail "lines that read back do not come back: $(diff fine.txt out.txt)"

  run 1 encode missing.txt out.lang
  expect_one_error_line "missing text file"
  mkdir folder.lang
  run 1 encode example.txt folder.lang
  expect_one_error_line "output is a folder"
  run 1 encode example.txt no-such-folder/out.lang
  expect_one_error_line "output folder missing"
}

case_damaged() {
  write_example example.txt
  "$TOOL" encode example.txt good.lang || fail "encode failed"
  local size
  size=$(wc -c <good.lang)
  : >empty.lang
  head -c $((size / 2)) good.lang >truncated.lang
  head -c 1 good.lang >onebyte.lang
  cp good.lang marker.lang
  damage_byte marker.lang 0
  cp good.lang check.lang
  damage_byte check.lang $((size - 1))
  cp good.lang content.lang
  damage_byte content.lang 20
  mkdir folder.lang
  cp good.lang good.before

  local verb file
  for verb in decode show; do
    for file in missing.lang empty.lang truncated.lang onebyte.lang marker.lang check.lang content.lang \
      example.txt folder.lang; do
      run 1 "$verb" "$file"
      expect_one_error_line "$verb $file"
      grep -q "$file" err.txt || fail "$verb $file: the message does not name the file: $(cat err.txt)"
    done
  done
  cmp -s good.lang good.before || fail "reading files changed one"
  run 0 decode good.lang
  cmp -s out.txt example.txt || fail "the good file no longer decodes"
}

# Words of many scripts, emoji and combining accents: written as UTF-8 behind the header block,
# and unchanged through show, resave and show again.
case_anyscript() {
  cat >words.txt <<'EOF'
[General]
English@Русский
[1]
0=the house@дом# @ *
1=the sea@θάλασσα# @ *
2=the book@كتاب# @ *
3=peace@שָׁלוֹם# @ *
4=the water@पानी# @ *
5=the cat@ねこ# @ *
6=the learner@学生# @ *
7=thank you@감사합니다#\LangFiles\Eng_Kor\감사.wav@ *
8=the family@👩‍👩‍👧#x.wav@y.wav§
9=cafeACCENT@Straße# @ *
EOF
  # The combining acute accent, which no editor shows apart from its letter.
  sed -i 's/ACCENT/\xcc\x81/' words.txt
  run 0 encode words.txt words.lang
  run 0 decode words.lang
  printf '[Lexarium]\nEncoding=UTF-8\n' | cat - words.txt >expected.txt
  cmp -s out.txt expected.txt || fail "decode of the UTF-8 file: $(diff expected.txt out.txt)"
  # Decoding and encoding again gives the same file; the header block is taken over.
  cp out.txt again.txt
  run 0 encode again.txt again.lang
  cmp -s words.lang again.lang || fail "decode then encode changes a UTF-8 file"

  run 0 show words.lang
  cp out.txt first.json
  local word
  for word in 'Русский' 'θάλασσα' 'كتاب' 'שָׁלוֹם' 'पानी' 'ねこ' '学生' '감사합니다' '👩‍👩‍👧' 'Straße' '감사.wav' \
    "$(printf 'cafe\xcc\x81')"; do
    grep -qF "$word" first.json || fail "show lost $word"
  done
  grep -q '"inExercise": true' first.json || fail "the in-exercise mark is not read from a UTF-8 line"
  run 0 resave words.lang resaved.lang
  cmp -s words.lang resaved.lang || fail "resave changes a UTF-8 file"
  run 0 show resaved.lang
  cmp -s out.txt first.json || fail "show after resave differs: $(diff first.json out.txt)"

  # Text that fits Windows-1252 sheds a header block's encoding: the file is in the old form.
  printf '[Lexarium]\nEncoding=UTF-8\n[General]\nE@G\n[1]\n0=caf\xc3\xa9@K\xc3\xa4se# @ *\n' >latin.txt
  run 0 encode latin.txt latin.lang
  run 0 decode latin.lang
  printf '[General]\nE@G\n[1]\n0=caf\xc3\xa9@K\xc3\xa4se# @ *\n' >expected.txt
  cmp -s out.txt expected.txt || fail "a text that fits is not written in the old form: $(cat out.txt)"
}

# Every language file made by the old rules saves byte for byte as it was: the shipped samples,
# the fuzz corpus, and a file holding every letter of Windows-1252.
case_resave() {
  [ -n "$SOURCE_DIR" ] || {
    fail "resave needs the source folder"
    return
  }
  local file
  for file in "$SOURCE_DIR"/data/LangFiles/*/*.lang "$SOURCE_DIR"/fuzz/corpus/fuzz_langfile/*; do
    run 0 resave "$file" resaved.lang
    cmp -s "$file" resaved.lang || fail "resave changes $(basename "$file")"
  done
  # Every character of Windows-1252 but the ones the pair line reserves, in a word and a wave
  # (the five bytes the code page leaves unassigned have no character to write).
  printf '[General]\nalle@Zeichen\n[1]\n' >every.1252
  local n=0 b
  for b in $(seq 32 255); do
    case $b in 34 | 35 | 42 | 61 | 64 | 167 | 129 | 141 | 143 | 144 | 157) continue ;; esac
    printf "%d=w\\x$(printf '%02x' "$b")@x#v\\x$(printf '%02x' "$b")@y *\n" "$n" >>every.1252
    n=$((n + 1))
  done
  iconv -f WINDOWS-1252 -t UTF-8 every.1252 >every.txt || fail "iconv failed"
  run 0 encode every.txt every.lang
  run 0 resave every.lang resaved.lang
  cmp -s every.lang resaved.lang || fail "resave changes the file of every Windows-1252 letter"
  run 0 decode every.lang
  cmp -s out.txt every.txt || fail "the Windows-1252 letters do not decode as written"
  # The old form: a byte per letter, no header block.
  grep -q 'Lexarium' out.txt && fail "a Windows-1252 text got a header block"

  run 1 resave missing.lang resaved.lang
  expect_one_error_line "resave of a missing file"
  printf '[General]\nE@G\n' >nolesson.txt
  "$TOOL" encode nolesson.txt nolesson.lang || fail "encode of nolesson.txt failed"
  rm -f resaved.lang
  run 1 resave nolesson.lang resaved.lang
  expect_one_error_line "resave of a file without lessons"
  [ ! -e resaved.lang ] || fail "resave wrote a file without lessons"
}

case_usage() {
  run 2
  grep -q 'Usage' err.txt || fail "no usage text without a verb"
  run 2 frobnicate x
  grep -q 'Usage' err.txt || fail "no usage text for an unknown verb"
  grep -q 'frobnicate' err.txt || fail "the unknown verb is not named"
  [ ! -s out.txt ] || fail "usage of an unknown verb went to stdout"
  run 0 --help
  grep -q 'decode' out.txt && grep -q 'encode' out.txt && grep -q 'show' out.txt ||
    fail "the tool's help does not list the verbs"
  local verb
  for verb in decode encode show resave; do
    run 0 "$verb" --help
    grep -q "Usage: lexarium-tool $verb" out.txt || fail "$verb --help: $(cat out.txt)"
  done
  run 2 decode
  run 2 decode a b
  run 2 encode a
  run 2 show
  run 2 show --bogus
  run 2 resave a.lang
}

# The length in milliseconds of a PCM wave file the tool wrote (44-byte header, 16-bit mono).
wave_ms() {
  local size rate
  size=$(stat -c %s "$1")
  rate=$(od -An -tu4 -j24 -N4 "$1" | tr -d ' ')
  echo $(((size - 44) / 2 * 1000 / rate))
}

case_speech() {
  run 0 voices
  grep -q "^ru	Russian	" out.txt || fail "voices does not list Russian: $(head -3 out.txt)"
  grep -q "^en-us	English (America)	" out.txt || fail "voices does not list American English"
  local n
  n=$(wc -l <out.txt)
  [ "$n" -ge 50 ] || fail "only $n voices listed"

  run 0 speak --voice ru "дом" dom.wav
  [ "$(head -c4 dom.wav)" = RIFF ] || fail "speak did not write a wave file"
  local ms
  ms=$(wave_ms dom.wav)
  [ "$ms" -gt 150 ] && [ "$ms" -lt 3000 ] || fail "the spoken word lasts $ms ms"
  run 0 speak --voice en -- "-minus" minus.wav

  run 1 speak --voice xx house x.wav
  expect_one_error_line "speak in an unknown voice"
  grep -q "xx" err.txt || fail "the unknown voice is not named: $(cat err.txt)"
  [ ! -e x.wav ] || fail "an unknown voice wrote a file"
  run 1 speak --voice en "" x.wav
  expect_one_error_line "speak of an empty text"
  run 1 speak --voice en "$(head -c 2000 /dev/zero | tr '\0' a)" x.wav
  expect_one_error_line "speak of a very long text"
  [ ! -e x.wav ] || fail "a refused text wrote a file"
  run 1 speak --voice en house no/such/folder/x.wav
  expect_one_error_line "speak into a folder that does not exist"

  # Spoken words are kept where the program beside the tool keeps them, and a word spoken again
  # comes from there: a kept sound changed by hand is what the second speak writes.
  mkdir -p portable
  ln "$TOOL" portable/lexarium-tool 2>/dev/null || cp "$TOOL" portable/lexarium-tool
  : >portable/Lexarium.Ini
  portable/lexarium-tool speak --voice de "Haus" first.wav || fail "speak with a portable copy failed"
  local kept
  kept=$(find portable/cache/speech -name '*.wav')
  [ "$(echo "$kept" | grep -c wav)" -eq 1 ] || fail "the portable copy keeps no single spoken word: '$kept'"
  cmp -s first.wav "$kept" || fail "the kept sound differs from the one written"
  cp minus.wav "$kept"
  portable/lexarium-tool speak --voice de "Haus" second.wav || fail "the second speak failed"
  cmp -s second.wav minus.wav || fail "the second speak of the same word did not come from the kept sound"
  [ "$(find portable/cache/speech -name '*.wav' | wc -l)" -eq 1 ] || fail "the same word was kept twice"
  # An installed tool keeps them in the user's cache folder.
  mkdir -p installed/bin
  ln "$TOOL" installed/bin/lexarium-tool 2>/dev/null || cp "$TOOL" installed/bin/lexarium-tool
  installed/bin/lexarium-tool speak --voice de "Haus" third.wav || fail "speak of an installed tool failed"
  local found=0 f
  for f in $(find "$XDG_CACHE_HOME/Lexarium/speech" -name '*.wav'); do
    cmp -s "$f" third.wav && found=1
  done
  [ "$found" -eq 1 ] || fail "an installed tool keeps no spoken word in the user's cache folder"
  [ ! -e "$XDG_CONFIG_HOME/Lexarium" ] || fail "speak set up the user's settings"

  run 2 speak house x.wav
  run 2 speak --voice en house
  run 2 speak --voice en --rate 3 house x.wav
  run 2 voices extra
  run 0 speak --help
  grep -q "Usage: lexarium-tool speak" out.txt || fail "speak --help: $(cat out.txt)"
}

case_schedule() {
  run 0 schedule 3@0 3@3
  [ "$(wc -l <out.txt)" -eq 2 ] || fail "schedule printed $(wc -l <out.txt) lines for two reviews"
  grep -q '^{"grade": 3, "day": 0, "retrievability": null, "stability": 3.1730, "difficulty": 5.2824, "interval": 3}$' out.txt ||
    fail "first review: $(head -1 out.txt)"
  grep -q '"day": 3, "retrievability": 0.9047, "stability": 10.7389, "difficulty": 5.2730, "interval": 11}$' out.txt ||
    fail "second review: $(tail -1 out.txt)"
  # A lapse a month after a first Again keeps no more than a same-day Again would: 0.28595 (the
  # published 0.2860 comes from the rounded first stability 0.4026).
  run 0 schedule 1@0 1@30
  grep -q '"day": 30, "retrievability": 0.2326, "stability": 0.2859,' out.txt || fail "lapse: $(tail -1 out.txt)"
  run 0 schedule --retention 0.8 4@0
  grep -q '"stability": 15.6911, "difficulty": 3.2245, "interval": 38}' out.txt || fail "Easy at 0.8: $(cat out.txt)"
  run 0 schedule 3@0 1@0.5 3@1
  [ "$(wc -l <out.txt)" -eq 3 ] || fail "same-day reviews: $(cat out.txt)"

  local bad
  for bad in "5@0" "3@x" "3@-1" "3" "@2" "33@1" "--retention 1.5 3@0" "--retention" ""; do
    # shellcheck disable=SC2086
    run 2 schedule $bad
    grep -q "Usage: lexarium-tool schedule" err.txt || fail "schedule $bad: no usage text"
  done
  run 2 schedule 3@5 3@2
  grep -q "back in time" err.txt || fail "days going back are not named: $(cat err.txt)"
}

# A semicolon export of a spreadsheet, with German letters and a header row.
write_spreadsheet() {
  printf 'Deutsch;English;Lesson\r\nK\xc3\xa4se;cheese;Essen\r\nStra\xc3\x9fe;street;Stadt\r\n"Br\xc3\xb6tchen; Semmel";bread roll;Essen\r\n' >"$1"
}

case_import() {
  write_spreadsheet words.csv
  run 0 import words.csv --into new.lang
  grep -q 'added 3, duplicates skipped 0' out.txt || fail "import of words.csv: $(cat out.txt)"
  "$TOOL" show new.lang >shown.json
  grep -q '"lang1": "Deutsch"' shown.json && grep -q '"lang2": "English"' shown.json || fail "languages not taken from the header: $(head -c 200 shown.json)"
  grep -q '"number": 2' shown.json && grep -q '"word1": "Brötchen; Semmel"' shown.json ||
    fail "lessons or quoted words not imported: $(cat shown.json)"
  # The lesson column's texts name the lessons.
  grep -q '"name": "Essen"' shown.json && grep -q '"name": "Stadt"' shown.json ||
    fail "lesson names not imported: $(cat shown.json)"

  # Importing again adds nothing: every pair is held already.
  cp new.lang before.lang
  run 0 import words.csv --into new.lang --lesson 1
  grep -q 'added 1, duplicates skipped 2' out.txt || fail "second import: $(cat out.txt)"
  run 0 import words.csv --into new.lang --lesson 7 --swap
  "$TOOL" show new.lang >shown.json
  grep -q '"word1": "street", "word2": "Straße"' shown.json || fail "--swap did not swap: $(cat shown.json)"

  # A KVTML file names its languages and lessons.
  run 0 import "$SOURCE_DIR/tests/fixtures/interchange/three_ids.kvtml" --into kv.lang
  "$TOOL" show kv.lang >shown.json
  grep -q '"lang1": "English"' shown.json && grep -q '"lang2": "German"' shown.json || fail "KVTML languages: $(head -c 200 shown.json)"
  grep -q 'empty skipped 1' out.txt || fail "the empty translation is not counted: $(cat out.txt)"

  # A deck package: its deck a lesson, its sound copied beside the file, its reviews in the log;
  # imported again, the log holds each review once.
  mkdir -p pkg
  run 0 import "$SOURCE_DIR/tests/fixtures/interchange/spanish.apkg" --into pkg/anki.lang
  grep -q 'lesson 1: Spanish / Animals' out.txt || fail "deck not named as a lesson: $(cat out.txt)"
  grep -q "cloze skipped 1, reviews brought 4" out.txt || fail "package counts: $(cat out.txt)"
  [ -s pkg/gato.wav ] || fail "the package's sound was not copied beside the language file"
  "$TOOL" show pkg/anki.lang | grep -q '"word1": "el perro", "word2": "the dog"' || fail "package pairs: $("$TOOL" show pkg/anki.lang)"
  [ "$(grep -c 'el gato' pkg/anki.lexlog)" -eq 3 ] || fail "package reviews: $(cat pkg/anki.lexlog)"
  run 0 import "$SOURCE_DIR/tests/fixtures/interchange/spanish.apkg" --into pkg/anki.lang
  grep -q "cloze skipped 1, reviews brought 0" out.txt || fail "reviews brought twice: $(cat out.txt)"
  [ "$(wc -l <pkg/anki.lexlog)" -eq 4 ] || fail "reviews logged twice: $(cat pkg/anki.lexlog)"

  # Pictures named in columns of their own, relative to the list, are copied beside the language
  # file under names that take no file's place; one that is not there is named on standard
  # error, and its pair comes without it. Exported, they are named relative to the export.
  mkdir -p pics/img pic.pictures
  printf 'GIF89a house' >pics/img/house.png
  printf 'GIF89a my own' >pic.pictures/house.png
  printf 'English,German,Picture 1,Picture 2\r\nhouse,Haus,img/house.png,img/house.png\r\ncat,Katze,img/none.png,\r\n' >pics/list.csv
  run 0 import pics/list.csv --into pic.lang
  grep -q 'added 2, duplicates skipped 0, empty skipped 0, refused 0' out.txt || fail "import with pictures: $(cat out.txt)"
  grep -q 'list.csv, row 3: the picture "img/none.png" of language 1 is not there' err.txt ||
    fail "the missing picture is not named: $(cat err.txt)"
  "$TOOL" show pic.lang >shown.json
  grep -q '"picture1": "pic.pictures/house_2.png", "picture2": "pic.pictures/house_2.png"' shown.json ||
    fail "pictures not copied beside the language file: $(cat shown.json)"
  grep '"word1": "cat"' shown.json | grep -q picture && fail "the missing picture is named by its pair: $(cat shown.json)"
  [ "$(cat pic.pictures/house.png)" = "GIF89a my own" ] && [ "$(cat pic.pictures/house_2.png)" = "GIF89a house" ] ||
    fail "a picture file was written over"
  run 0 export pic.lang pic-out.csv
  grep -q '^house,Haus,1,list.csv,pic.pictures/house_2.png,pic.pictures/house_2.png' pic-out.csv &&
    grep -q '^cat,Katze,1,list.csv,,' pic-out.csv || fail "CSV export with pictures: $(cat pic-out.csv)"

  printf 'no zip' >bad.apkg
  run 1 import bad.apkg --into bad.lang
  grep -q 'bad.apkg: this is no deck package (no zip archive)' err.txt || fail "a file that is no package: $(cat err.txt)"

  # A refused row (a line break in a word) is named on stderr; the other pairs are saved.
  printf '"a\nb",x\nc,d\n' >reserved.csv
  run 1 import reserved.csv --into r.lang --format csv
  grep -q 'reserved.csv, row 1: the word of language 1 holds U+000A' err.txt || fail "refused row not listed: $(cat err.txt)"
  "$TOOL" show r.lang | grep -q '"word1": "c"' || fail "the readable pair was not saved"

  # One stray byte in a UTF-8 list refuses its row alone; the other rows keep their letters.
  { printf 'Gr\xfc\xdfe,greetings\n'; for i in $(seq 1 50); do printf 'W\xc3\xb6rter%d,words\n' "$i"; done; } >stray.csv
  run 1 import stray.csv --into stray.lang
  grep -q 'stray.csv, row 1: column 1 holds the byte 0xFC, which is no UTF-8' err.txt || fail "stray byte not named: $(cat err.txt)"
  grep -q 'added 50,' out.txt || fail "the good rows of stray.csv: $(cat out.txt)"
  "$TOOL" show stray.lang | grep -q '"word1": "Wörter7"' || fail "the good rows were not read as UTF-8"

  # Lessons nested without end refuse the file at once, with one line.
  { printf '<?xml version="1.0"?>\n<kvtml version="2.0"><identifiers><identifier id="0"><name>A</name></identifier>'
    printf '<identifier id="1"><name>B</name></identifier></identifiers><lessons>'
    printf '<container>%.0s' $(seq 1 20000)
    printf '</container>%.0s' $(seq 1 20000)
    printf '</lessons></kvtml>\n'; } >deep.kvtml
  run 1 import deep.kvtml --into deep.lang
  expect_one_error_line "import of lessons nested 20000 deep"
  grep -q 'deep.kvtml, line 2, column [0-9]*: lessons nested deeper than 100 containers' err.txt || fail "deep nesting: $(cat err.txt)"
  [ ! -e deep.lang ] || fail "a refused import made a language file"
  # Words holding the characters a pair line reserves are kept: the file declares the escape,
  # and the export gives them back as they came in.
  printf 'English,German,Lesson\r\nuser@example.org,"Er sagte ""ja""",1\r\nC#,Cis\\,1\r\n' >escaped.csv
  run 0 import escaped.csv --into esc.lang
  "$TOOL" decode esc.lang >decoded.txt
  grep -qxF 'Escape=\' decoded.txt || fail "the escape is not declared: $(cat decoded.txt)"
  grep -qF '0=user\@example.org@Er sagte \qja\q# @ *' decoded.txt || fail "escaped line: $(cat decoded.txt)"
  run 0 export esc.lang esc.csv
  cmp -s esc.csv <(printf '\xef\xbb\xbf'; cat escaped.csv) || fail "escaped words do not export back: $(od -c esc.csv | head)"
  run 0 resave esc.lang again.lang
  cmp -s esc.lang again.lang || fail "an escaped file does not save back byte for byte"

  # A header row whose language name no language file can hold makes no file.
  printf '[English],German,Lesson\r\nhouse,Haus,1\r\n' >bracket.csv
  run 1 import bracket.csv --into bracket.lang
  grep -q 'the language name "\[English\]" begins with "\["' err.txt || fail "bracketed name not refused: $(cat err.txt)"
  [ ! -e bracket.lang ] || fail "a refused language name made a file"
  printf 'Eng@US,German,Lesson\r\nhouse,Haus,1\r\n' >at.csv
  run 1 import at.csv --into at.lang
  grep -q 'the language name "Eng@US" holds "@"' err.txt || fail "name with @ not refused: $(cat err.txt)"
  [ ! -e at.lang ] || fail "a refused language name made a file"

  # A file refused whole changes nothing.
  run 1 import "$SOURCE_DIR/tests/fixtures/interchange/not_kvtml.xml" --into x.lang
  expect_one_error_line "import of XML that is no KVTML"
  [ ! -e x.lang ] || fail "a refused import made a language file"

  run 2 import words.csv
  run 2 import words.csv --into y.lang --format spreadsheet
  run 2 import words.csv --into y.lang --lesson 0
  run 0 import --help
  grep -q 'Usage: lexarium-tool import' out.txt || fail "import --help: $(cat out.txt)"
}

case_export() {
  write_example example.txt
  "$TOOL" encode example.txt example.lang || fail "encode of the example failed"
  run 0 export example.lang all.csv
  printf '\xef\xbb\xbfEnglish,German,Lesson\r\nhouse,Haus,1\r\ntree,Baum,1\r\ncat,Katze,1\r\nto go,gehen,3\r\n' >expected.csv
  cmp -s all.csv expected.csv || fail "CSV export: $(od -c all.csv | head)"

  run 0 export example.lang three.kvtml --lessons 3
  grep -q '<name>Lesson 3</name>' three.kvtml || fail "no container for lesson 3: $(cat three.kvtml)"
  grep -q 'house' three.kvtml && fail "lesson 1 exported though not asked for"
  run 0 export example.lang tabbed.out --format tsv
  grep -q "$(printf 'house\tHaus\t1')" tabbed.out || fail "--format tsv did not separate by tab"

  # The export imports back to the same pairs.
  run 0 import all.csv --into back.lang
  "$TOOL" show back.lang | grep -o '"word[12]": "[^"]*"' >back.words
  "$TOOL" show example.lang | grep -o '"word[12]": "[^"]*"' >example.words
  cmp -s back.words example.words || fail "the export does not import back: $(diff example.words back.words)"

  # A lesson's name goes into a column of its own and names the KVTML container; imported, the
  # names come back.
  printf '[Lexarium]\nLesson3=Verben, "unregelm\xc3\xa4\xc3\x9fig"\n' | sed 's/"/\\q/g' >named.txt
  cat example.txt >>named.txt
  "$TOOL" encode named.txt named.lang || fail "encode of named.txt failed"
  run 0 export named.lang named.csv
  printf '\xef\xbb\xbfEnglish,German,Lesson,Lesson name\r\nhouse,Haus,1,\r\ntree,Baum,1,\r\ncat,Katze,1,\r\nto go,gehen,3,"Verben, ""unregelm\xc3\xa4\xc3\x9fig"""\r\n' >expected.csv
  cmp -s named.csv expected.csv || fail "CSV export with names: $(od -c named.csv | head -20)"
  run 0 export named.lang named.kvtml
  grep -q '<name>Verben, &quot;unregelmäßig&quot;</name>' named.kvtml && grep -q '<name>Lesson 1</name>' named.kvtml ||
    fail "KVTML containers: $(cat named.kvtml)"
  run 0 import named.csv --into named-back.lang
  "$TOOL" show named-back.lang | grep -q '"name": "Verben, \\"unregelmäßig\\""' || fail "the name does not import back: $("$TOOL" show named-back.lang)"

  run 1 export example.lang none.csv --lessons 2
  expect_one_error_line "export of a missing lesson"

  # An export never replaces the language file, its review log or another language file, by
  # any name.
  printf 'a review\n' >example.lexlog
  cp example.lang before.lang
  cp example.lexlog before.lexlog
  ln -s example.lang alias.csv
  ln example.lang hard.csv
  for out in example.lang ./example.lang alias.csv hard.csv example.lexlog other.lang; do
    run 1 export example.lang "$out"
    expect_one_error_line "export to $out"
  done
  cmp -s example.lang before.lang && cmp -s example.lexlog before.lexlog || fail "an export replaced its source or log"
  [ ! -e other.lang ] || fail "an export wrote a language file"

  # A control character: KVTML cannot hold it, so nothing is written and the pair is named.
  printf '[General]\nEnglish@German\n[1]\n0=tree@Baum# @ *\n1=ho\001use@Haus# @ *\n' >control.txt
  "$TOOL" encode control.txt control.lang || fail "encode of a control character failed"
  run 1 export control.lang control.kvtml
  grep -q 'lesson 1, pair 2: the word of language 1 holds U+0001' err.txt || fail "control character not named: $(cat err.txt)"
  [ ! -e control.kvtml ] || fail "a KVTML file without the control character was written"
  run 0 export control.lang control.csv
  run 1 export missing.lang out.csv
  run 2 export example.lang out.csv --format xls
  run 2 export example.lang out.csv --lessons 1,x
  run 2 export example.lang
}

case_stats() {
  write_example example.txt
  "$TOOL" encode example.txt example.lang || fail "encode of the example failed"
  # house reviewed twice (the second time due, recalled), "to go" once; cat is out of use.
  printf '2026-12-10T08:00:00Z\t1\t1\thouse\tHaus\t3\t4\n2026-12-13T08:00:00Z\t1\t1\thouse\tHaus\t3\t6\n2026-12-14T08:00:00Z\t3\t1\tto go\tgehen\t1\t2.5\n' >example.lexlog
  run 0 stats example.lang --json --today 2026-12-15
  grep -q '"reviews": 3, "secondsAnswering": 12.5, "daysInARow": 2' out.txt || fail "stats totals: $(head -1 out.txt)"
  grep -q '{"number": 1, "pairs": 3, "new": 1, "learning": 1, "known": 0, "retired": 1' out.txt ||
    fail "lesson 1: $(cat out.txt)"
  grep -q '{"number": 3, "pairs": 1, "new": 0, "learning": 1, "known": 0, "retired": 0' out.txt ||
    fail "lesson 3: $(cat out.txt)"
  grep -q '{"week": "2026-12-07", "dueReviews": 1, "recalled": 1}' out.txt || fail "retention: $(cat out.txt)"

  run 0 stats example.lang --lessons 3 --months --today 2026-12-15
  grep -q '^Reviews: 1$' out.txt || fail "lesson 3 alone: $(cat out.txt)"
  grep -q '^  2026-12  1 0 0 0$' out.txt || fail "the month of lesson 3: $(cat out.txt)"

  # A review dated years ahead (a clock set wrong) is left out and named once on stderr; seconds
  # of inf or nan do not read, so the JSON holds numbers only.
  printf '2026-12-10T08:00:00Z\t1\t1\thouse\tHaus\t3\t4\n2036-12-13T08:00:00Z\t1\t1\thouse\tHaus\t3\t6\n2036-12-14T08:00:00Z\t1\t1\thouse\tHaus\t3\t6\n2026-12-14T08:00:00Z\t3\t1\tto go\tgehen\t1\tinf\n2026-12-14T09:00:00Z\t3\t1\tto go\tgehen\t1\tnan\n' >example.lexlog
  run 0 stats example.lang --json --today 2026-12-15
  [ "$(wc -l <err.txt)" -eq 1 ] && grep -q 'example.lexlog, line 2: 2 line(s) dated later than tomorrow' err.txt ||
    fail "future reviews not reported once: $(cat err.txt)"
  grep -q '"reviews": 1, "secondsAnswering": 4.0,' out.txt || fail "future or infinite reviews counted: $(head -1 out.txt)"
  grep -qiE 'inf|nan' out.txt && fail "not JSON: $(head -1 out.txt)"

  # Without a log every pair in use is new.
  rm example.lexlog
  run 0 stats example.lang --json
  grep -q '"reviews": 0,' out.txt && grep -q '"new": 2, "learning": 0' out.txt || fail "no log: $(cat out.txt)"

  run 1 stats missing.lang
  expect_one_error_line "stats of a missing file"
  local bad
  for bad in "" "example.lang --lessons x" "example.lang --retention 2" "example.lang --today 2026-13-45" \
    "example.lang --today yesterday" "example.lang other.lang" "example.lang --weeks"; do
    # shellcheck disable=SC2086
    run 2 stats $bad
    grep -q "Usage: lexarium-tool stats" err.txt || fail "stats $bad: no usage text"
  done

  # Reviews made otherwise than on the classic card are counted per mode.
  printf '2026-12-10T08:00:00Z\t1\t1\thouse\tHaus\t3\t4\n2026-12-13T08:00:00Z\t1\t1\thouse\tHaus\t3\t6\ttyped\n2026-12-14T08:00:00Z\t3\t1\tto go\tgehen\t1\t2.5\theard\n' >example.lexlog
  run 0 stats example.lang --json --today 2026-12-15
  grep -q '"reviewsByMode": {"classic": 1, "typed": 1, "chosen": 0, "heard": 1}' out.txt || fail "modes: $(head -1 out.txt)"
}

case_checkanswer() {
  run 0 check-answer "canción" "cancion"
  [ "$(cat out.txt)" = '{"verdict": "almost", "grade": 2, "diff": [{"op": "same", "expected": "c", "typed": "c"}, {"op": "same", "expected": "a", "typed": "a"}, {"op": "same", "expected": "n", "typed": "n"}, {"op": "same", "expected": "c", "typed": "c"}, {"op": "same", "expected": "i", "typed": "i"}, {"op": "wrong", "expected": "ó", "typed": "o"}, {"op": "same", "expected": "n", "typed": "n"}]}' ] ||
    fail "almost: $(cat out.txt)"
  run 0 check-answer --ignore-accents --ignore-case "Ёлка; ель" "елка"
  grep -q '^{"verdict": "correct", "grade": 3,' out.txt || fail "options: $(cat out.txt)"
  # A combining sequence stays one piece, and quotes are escaped.
  run 0 check-answer "$(printf 'e\xcc\x81\"')" 'x"'
  grep -q '{"op": "wrong", "expected": "é", "typed": "x"}, {"op": "same", "expected": "\\"", "typed": "\\""}' out.txt ||
    fail "grapheme pieces: $(cat out.txt)"
  run 0 check-answer --ignore-punctuation "¿Qué?" "Que"
  grep -q '"verdict": "wrong"' out.txt || fail "accents counted: $(cat out.txt)"
  local bad
  for bad in "" "one" "a b c" "--ignore-all a b"; do
    # shellcheck disable=SC2086
    run 2 check-answer $bad
    grep -q "Usage: lexarium-tool check-answer" err.txt || fail "check-answer $bad: no usage text"
  done
}

case_merge() {
  write_example a.txt
  # The other machine: tree without its use mark, cat gone, a new pair in lesson 1 and in lesson 2.
  cat >b.txt <<'EOF'
[General]
English@German
[1]
0=house@Haus# @ *
1=tree@Baum#\LangFiles\Eng_Ger\tree.wav@\LangFiles\Eng_Ger\baum.wav
5=dog@Hund# @ *
[2]
0=red@rot# @ *
[3]
0=to go@gehen# @ *
EOF
  "$TOOL" encode a.txt a.lang && "$TOOL" encode b.txt b.lang || fail "encode of the versions failed"
  printf '2026-12-10T08:00:00Z\t1\t1\thouse\tHaus\t3\t4\n' >a.lexlog
  printf '2026-12-10T08:00:00Z\t1\t1\thouse\tHaus\t3\t4\n2026-12-11T08:00:00Z\t1\t1\tdog\tHund\t3\t4\n' >b.lexlog
  # A Syncthing copy of a's log is read with it.
  printf '2026-12-12T08:00:00Z\t3\t1\tto go\tgehen\t3\t2\n' >a.sync-conflict-20261212-080000-ABCDEF1.lexlog

  # tree differs in its use mark: listed, nothing written without --prefer.
  run 1 merge a.lang b.lang out.lang
  grep -q 'lesson 1: tree = Baum' out.txt || fail "difference not listed: $(cat out.txt)"
  grep -q '1 pair(s) differ' err.txt || fail "merge refusal: $(cat err.txt)"
  [ ! -e out.lang ] && [ ! -e out.lexlog ] || fail "a merge with undecided pairs wrote a file"

  run 0 merge a.lang b.lang out.lang --prefer b
  run 0 decode out.lang
  local pair
  for pair in '=house@Haus# @ \*' '=cat@Katze#' '=dog@Hund# @ \*' '=red@rot# @ \*' '=to go@gehen# @ \*' \
    '^1=tree@Baum#\\LangFiles\\Eng_Ger\\tree.wav@\\LangFiles\\Eng_Ger\\baum.wav$'; do
    grep -q "$pair" out.txt || fail "merged file lacks $pair: $(cat out.txt)"
  done
  [ "$(wc -l <out.lexlog)" -eq 3 ] || fail "merged log: $(cat out.lexlog)"
  grep -q 'dog' out.lexlog && grep -q 'to go' out.lexlog || fail "merged log lost a review: $(cat out.lexlog)"
  run 0 stats a.lang --json --today 2026-12-15
  grep -q '"reviews": 2,' out.txt || fail "stats did not read the log's conflict copy: $(head -1 out.txt)"

  run 0 merge a.lang b.lang same.lang --prefer a
  run 0 decode same.lang
  grep -q '^1=tree@Baum#.*baum.wav§$' out.txt || fail "--prefer a did not keep a's marks: $(cat out.txt)"
  run 1 merge a.lang missing.lang out2.lang
  expect_one_error_line "merge with a missing file"
  run 2 merge a.lang b.lang out3.lang --prefer c
  grep -q "Usage: lexarium-tool merge" err.txt || fail "merge --prefer c: no usage text"
}

case "$CASE" in
roundtrip | show | refusals | damaged | usage | anyscript | resave | speech | schedule | import | export | stats | checkanswer | merge) "case_$CASE" ;;
*)
  echo "unknown case $CASE" >&2
  exit 2
  ;;
esac

[ "$failures" -eq 0 ] || {
  echo "$failures failure(s)" >&2
  exit 1
}
echo "ok: $CASE"
