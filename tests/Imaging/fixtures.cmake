# Embeds the small committed picture files of fixtures/ into test_imaging, so the tests need no
# path that Wine and Linux both understand. Regenerated when a fixture changes.
file(GLOB _fixtures CONFIGURE_DEPENDS ${CMAKE_CURRENT_LIST_DIR}/fixtures/*)
set(_out ${CMAKE_CURRENT_BINARY_DIR}/ImagingFixtures.cpp)
set(_code "// Generated from tests/Imaging/fixtures/.\n#include \"Imaging/TestImages.h\"\n\nconst std::map<std::string, std::vector<uint8_t>>& EmbeddedFixtures() {\n    static const std::map<std::string, std::vector<uint8_t>> files = {\n")
foreach(_f ${_fixtures})
  get_filename_component(_name ${_f} NAME)
  file(READ ${_f} _hex HEX)
  string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," _bytes "${_hex}")
  string(APPEND _code "        {\"${_name}\", {${_bytes}}},\n")
endforeach()
string(APPEND _code "    };\n    return files;\n}\n")
file(CONFIGURE OUTPUT ${_out} CONTENT "${_code}")
target_sources(test_imaging PRIVATE ${_out})
