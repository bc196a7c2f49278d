# embed.cmake -- writes a C++ source that holds a file as a blob: a u32
# little-endian byte count followed by the bytes, 4-byte aligned.
#   cmake -DINPUT=file -DOUTPUT=file.cpp -DSYMBOL=Name -DHEADER=dir/name.h -P embed.cmake
file(SIZE "${INPUT}" size)
get_filename_component(name "${INPUT}" NAME)
file(READ "${INPUT}" hex HEX)
string(REGEX REPLACE "([0-9a-f][0-9a-f][0-9a-f][0-9a-f][0-9a-f][0-9a-f][0-9a-f][0-9a-f][0-9a-f][0-9a-f][0-9a-f][0-9a-f][0-9a-f][0-9a-f][0-9a-f][0-9a-f][0-9a-f][0-9a-f][0-9a-f][0-9a-f][0-9a-f][0-9a-f][0-9a-f][0-9a-f])" "\\1\n" hex "${hex}")
string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," bytes "${hex}")
set(count "")
foreach(shift 0 8 16 24)
  math(EXPR b "(${size} >> ${shift}) & 255" OUTPUT_FORMAT HEXADECIMAL)
  string(APPEND count "${b},")
endforeach()
file(WRITE "${OUTPUT}.tmp"
  "// Generated from ${name} by embed.cmake; do not edit.\n"
  "#include \"${HEADER}\"\n\n"
  "alignas(4) const uint8_t ${SYMBOL}[] = {\n${count}\n${bytes}\n};\n")
file(RENAME "${OUTPUT}.tmp" "${OUTPUT}")
