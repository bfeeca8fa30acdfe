# The RC6 key under which stored passwords are enciphered. It is a setting of the deployment,
# not of the source: it must equal the key that the protecting tool uses, or existing
# containers will not open. The value is embedded in the executable's resources, where a
# deployment can check or replace it without recompiling.
#
# Sets SELKO_PASSWORD_KEY_HEX to the key in upper case. A value that is not exactly 32
# hexadecimal digits stops the configuration. The messages do not repeat the value, because a
# mistyped key is still close to the real one and build logs are kept.
set(SELKO_PASSWORD_KEY "00112233445566778899AABBCCDDEEFF" CACHE STRING
    "RC6 key for stored passwords: 32 hexadecimal digits (16 bytes)")
string(LENGTH "${SELKO_PASSWORD_KEY}" _selko_key_length)
if(NOT _selko_key_length EQUAL 32)
  message(FATAL_ERROR "SELKO_PASSWORD_KEY must be 32 hexadecimal digits (16 bytes); "
                      "it has ${_selko_key_length} characters.")
endif()
if(NOT SELKO_PASSWORD_KEY MATCHES "^[0-9A-Fa-f]+$")
  message(FATAL_ERROR "SELKO_PASSWORD_KEY must consist of hexadecimal digits only "
                      "(0-9, A-F, a-f).")
endif()
string(TOUPPER "${SELKO_PASSWORD_KEY}" SELKO_PASSWORD_KEY_HEX)
unset(_selko_key_length)
