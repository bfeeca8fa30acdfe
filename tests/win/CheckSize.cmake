# Fails when FILE is larger than LIMIT bytes. Run with cmake -DFILE=... -DLIMIT=... -P.
file(SIZE "${FILE}" _size)
if(_size GREATER LIMIT)
  message(FATAL_ERROR "${FILE} is ${_size} bytes, more than the limit of ${LIMIT} bytes")
endif()
message(STATUS "${FILE} is ${_size} bytes, within the limit of ${LIMIT} bytes")
