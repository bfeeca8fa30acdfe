# Runs the key setting's script in script mode, with SELKO_PASSWORD_KEY given by -D, and prints
# the key that it derives.
include(${CMAKE_CURRENT_LIST_DIR}/../../cmake/PasswordKey.cmake)
message("SELKO_PASSWORD_KEY_HEX=[${SELKO_PASSWORD_KEY_HEX}]")
