# Writes a C++ source holding the bytes of a file, so that a program carries
# it without reading it at run time:
#   cmake -DINPUT=FILE -DOUTPUT=FILE.cpp -DSYMBOL=kName -P embed-file.cmake
# defines gh::kName (const unsigned char[]) and gh::kNameSize (its length).
file(READ "${INPUT}" hex HEX)
string(LENGTH "${hex}" digits)
math(EXPR size "${digits} / 2")
string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," bytes "${hex}")
string(REGEX REPLACE "((0x[0-9a-f][0-9a-f],){32})" "\\1\n" bytes "${bytes}")
file(WRITE "${OUTPUT}.new"
  "// Generated from ${INPUT} by cmake/embed-file.cmake; do not edit.\n"
  "namespace gh {\n"
  "extern const unsigned char ${SYMBOL}[];\n"
  "extern const unsigned long ${SYMBOL}Size;\n"
  "const unsigned char ${SYMBOL}[] = {\n${bytes}0};\n"
  "const unsigned long ${SYMBOL}Size = ${size};\n"
  "}  // namespace gh\n")
file(COPY_FILE "${OUTPUT}.new" "${OUTPUT}" ONLY_IF_DIFFERENT)
file(REMOVE "${OUTPUT}.new")
